// C51 run as the build runs it (SDCC and the built tool chain): the
// diagnostics of bad sources at their lines, never a crash, no object
// after an error; C programs of the dialect built, linked, run on the
// simulator and debugged at C level; the C examples built by wb51.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "common/Host.h"
#include "mcu/Cpu.h"
#include "objcode/Omf.h"

namespace wb51::test {
namespace {

const std::string Tools = WB51_TOOLCHAIN_DIR;

class C51RunTest : public TScratchDirTest {
 protected:
  void Write(const std::string& name, const std::string& text) { std::ofstream(Dir / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) { return ReadWholeFile(Dir / name); }
  bool Exists(const std::string& name) { return fs::exists(Dir / name); }

  // C51 as the batch file calls it, in the scratch folder.
  TToolResult C51(const std::string& source) {
    const std::string base = fs::path(source).stem().string();
    return RunChild(Tools + "/C51",
                    {source, "DB", "OE", "RB(0)", "OT(5)", "SM", "PR(" + base + ".LST)", "OJ(" + base + ".o)"}, Dir,
                    Dir);
  }
  TToolResult L51(const std::vector<std::string>& args) { return RunChild(Tools + "/L51", args, Dir, Dir); }

  // The listing's diagnostic lines.
  std::vector<std::string> Diagnostics(const std::string& listing) {
    std::vector<std::string> out;
    std::istringstream in(Read(listing));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("*** ERROR", 0) == 0 || line.rfind("*** WARNING", 0) == 0) out.push_back(line);
    }
    return out;
  }

  // The simulated machine after a run: "IRAM 10 .." lines and the like.
  std::vector<int> Run(const std::string& omf, const std::string& what, int steps = 20000) {
    TToolResult r = Wb51({"run", (Dir / omf).string(), "--steps", std::to_string(steps), "--no-peripherals"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<int> bytes;
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(what + " ", 0) != 0) continue;
      std::istringstream words(line.substr(what.size() + 1));
      std::string word;
      words >> word;  // the address
      while (words >> word) bytes.push_back(std::stoi(word, nullptr, 16));
    }
    return bytes;
  }
};

TEST_F(C51RunTest, SyntaxErrorsAtTheirLinesAndNoObject) {
  Write("BAD.C", "#include <reg51.h>\nvoid main(void)\n{\n  P1 = 1\n}\n");
  Write("BAD.o", "an old object");
  TToolResult r = C51("BAD.C");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_FALSE(Exists("BAD.o"));  // the old object is gone: the link that follows fails
  std::vector<std::string> d = Diagnostics("BAD.LST");
  ASSERT_EQ(d.size(), 1u) << r.Out;
  EXPECT_EQ(d[0], "*** ERROR C141 IN LINE 5 OF BAD.C: syntax error near '}'");
  EXPECT_NE(Read("BAD.LST").find("C51 COMPILER"), std::string::npos);
  EXPECT_EQ(Read("BAD.LST").rfind("C51 COMPILER", 0), 0u);  // on the first line
}

TEST_F(C51RunTest, SemanticErrorsAndWarningsEachAtItsLine) {
  Write("SEM.C",
        "void f(void)\n"
        "{\n"
        "  int unused;\n"
        "  nothing = 3;\n"
        "}\n"
        "int g(void) { return; }\n");
  TToolResult r = C51("SEM.C");
  EXPECT_EQ(r.ExitCode, 1);
  std::string all;
  for (const std::string& d : Diagnostics("SEM.LST")) all += d + "\n";
  EXPECT_NE(all.find("*** ERROR C20 IN LINE 4 OF SEM.C: Undefined identifier 'nothing'"), std::string::npos) << all;
  EXPECT_NE(all.find("*** WARNING C85 IN LINE 4 OF SEM.C: in function f unreferenced local variable"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("*** WARNING C59 IN LINE 6 OF SEM.C: function 'g' must return value"), std::string::npos) << all;
}

TEST_F(C51RunTest, ErrorsOfTheDialectAndOfHeaders) {
  Write("SB.C", "#include <reg51.h>\nint x;\nsbit K = P7^1;\n");
  EXPECT_EQ(C51("SB.C").ExitCode, 1);
  std::vector<std::string> d = Diagnostics("SB.LST");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], "*** ERROR C103 IN LINE 3 OF SB.C: sbit K: 'P7' is not an sfr declared before");

  // The header is found although its name differs in case; its error is
  // shown at the #include line of the source, naming the header's line.
  Write("CALC.H", "int add(int a, int b);\nint broken = ;\n");
  Write("HDR.C", "#include <reg51.h>\n#include \"calc.h\"\nint x;\n");
  EXPECT_EQ(C51("HDR.C").ExitCode, 1);
  d = Diagnostics("HDR.LST");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], "*** ERROR C141 IN LINE 2 OF HDR.C: CALC.H(2): syntax error near ';'");
}

TEST_F(C51RunTest, MissingIncludeFile) {
  Write("INC.C", "int a;\n#include \"nothere.h\"\nint b;\n");
  TToolResult r = C51("INC.C");
  EXPECT_EQ(r.ExitCode, 1);
  std::vector<std::string> d = Diagnostics("INC.LST");
  ASSERT_FALSE(d.empty());
  EXPECT_NE(d[0].find("IN LINE 2 OF INC.C: nothere.h"), std::string::npos) << d[0];
}

TEST_F(C51RunTest, BadInputNeverCrashes) {
  static const char binary[] =
      "\x7f"
      "ELF\0\0\x01\xff\xfe garbage \x80\x81 { ( ; \"";
  struct {
    const char* Name;
    std::string Text;
  } const cases[] = {
      {"EMPTY.C", ""},
      {"BIN.C", std::string(binary, sizeof binary - 1)},
      {"OPEN.C", "void f(void) { /* never closed\n"},
      {"LONG.C", "int x = " + std::string(20000, '1') + ";\n"},
      {"ASM.C", "void f(void) {\n#pragma asm\n  NOT AN INSTRUCTION ?? 'x\n#pragma endasm\n}\n"},
      {"NEST.C", "#include \"NEST.C\"\n"},
      // An open string constant: SDCC would never come back.
      {"QUOTE.C", "int a;\nchar *s = \"abc\nint b;\n"},
      {"QUOTE2.C", "#define MSG \"abc\nint a;\n"},
      {"QUOTE3.C", "\""},
  };
  for (const auto& c : cases) {
    Write(c.Name, c.Text);
    TToolResult r = C51(c.Name);
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << c.Name << ": " << r.ExitCode << "\n" << r.Out << r.Err;
    const std::string base = fs::path(c.Name).stem().string();
    EXPECT_EQ(Read(base + ".LST").rfind("C51 COMPILER", 0), 0u) << c.Name;
    if (r.ExitCode != 0) {
      EXPECT_FALSE(Diagnostics(base + ".LST").empty()) << c.Name;
    }
  }
  // A source that is not there: exit code 2 and the reason in the listing.
  TToolResult r = C51("GONE.C");
  EXPECT_EQ(r.ExitCode, 2);
  ASSERT_EQ(Diagnostics("GONE.LST").size(), 1u);
  EXPECT_NE(Diagnostics("GONE.LST")[0].find("cannot open source file"), std::string::npos);
}

// A lab program in the C51 dialect: SFRs and bits from reg52.h, memory
// types, _at_, an interrupt function with its own bank, a reentrant
// function, intrinsics, absolute access, an assembler block, initialised
// data in every space.
const char* const LabProgram = R"(#include <REG52.H>
#include <intrins.h>
#include <absacc.h>
sbit LED = P1^0;
bit flag;
unsigned char data at30 _at_ 0x30;
unsigned char xdata buf[4];
unsigned char code tab[] = {1, 2, 3, 4};
int idata w = 552;
long xdata big = 100000;
float fv = 1.5;
unsigned char rot;
unsigned int ticks;
void t0_isr(void) interrupt 1 using 1
{
    ticks++;
}
int sum(int n) reentrant
{
    return n ? n + sum(n - 1) : 0;
}
void main(void)
{
    unsigned char i;
    for (i = 0; i < 4; i++)
        buf[i] = tab[i] * 3;
    w = w + sum(4);
    rot = _crol_(0x81, 1);
    at30 = 0x5A;
    XBYTE[0x100] = 0x55;
    flag = 1;
#pragma asm
    MOV   R7,#77H          ; the dialect's own assembler
#pragma endasm
    _nop_();
    TMOD = 0x02;
    TH0 = 0x9C;
    TL0 = 0x9C;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    while (1)
        LED = !LED;
}
)";

TEST_F(C51RunTest, LabProgramRunsAndDebugsAtCLevel) {
  Write("LAB.C", LabProgram);
  TToolResult c = C51("LAB.C");
  ASSERT_EQ(c.ExitCode, 0) << c.Out << Read("LAB.LST");
  EXPECT_TRUE(Diagnostics("LAB.LST").empty());
  TToolResult l = L51({"LAB.o", "to", "LAB.OMF", "ramsize(256)"});
  ASSERT_EQ(l.ExitCode, 0) << l.Out << l.Err;

  // Run with the timer interrupt going.
  TToolResult r = Wb51({"run", (Dir / "LAB.OMF").string(), "--steps", "20000", "--xdata", "0000:0100"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  TCPU cpu;
  TConsoleHost host;
  TOmf omf(cpu, host);
  ASSERT_EQ(omf.LoadFile((Dir / "LAB.OMF").string()).Outcome, TLoadOutcome::Loaded);
  const TDefModuleInfo* lab = nullptr;
  for (const auto& m : omf.Modules)
    if (m->Name == "LAB") lab = m.get();
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(lab->SourceType, stC);
  EXPECT_TRUE(lab->LittleEndianData);
  ASSERT_GE(lab->SourceLines.size(), 40u);
  EXPECT_EQ(lab->SourceLines[3], "sbit LED = P1^0;");
  // Functions and their code ranges; the line of "w = w + sum(4);".
  std::vector<std::string> funcs;
  for (const auto& f : lab->Funcs) funcs.push_back(f->Name);
  EXPECT_EQ(funcs, (std::vector<std::string>{"t0_isr", "sum", "main"}));
  EXPECT_GE(lab->LineAddress(27), 0);
  auto pos = omf.LineOfAddress(static_cast<uint16_t>(lab->LineAddress(27)));
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->Line, 27);

  // Typed symbols in their spaces (ResolveSymbol as the variable window).
  struct {
    const char* Name;
    uint8_t Region, Type;
  } const symbols[] = {
      {"w", 3, 4},   {"big", 1, 6}, {"fv", 2, 8},  {"flag", 4, 1}, {"buf", 1, 3},
      {"tab", 0, 3}, {"rot", 2, 3}, {"LED", 4, 1}, {"at30", 2, 3}, {"P1", 2, 3},
  };
  for (const auto& s : symbols) {
    const TDefSymbolInfo* d = omf.ResolveSymbol(s.Name, 0);
    ASSERT_NE(d, nullptr) << s.Name;
    EXPECT_EQ(d->Region, s.Region) << s.Name;
    EXPECT_EQ(d->Type, s.Type) << s.Name;
  }
  EXPECT_EQ(omf.ResolveSymbol("at30", 0)->Addr, 0x30);
  EXPECT_EQ(omf.ResolveSymbol("LED", 0)->Addr, 0x90);
  // i is main's, not known elsewhere.
  const TDefSymbolInfo* i = omf.ResolveSymbol("i", static_cast<uint16_t>(lab->LineAddress(27)));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->Type, 3);

  // The values after the run, least significant byte first.
  auto line = [&](const std::string& prefix) {
    std::vector<int> bytes;
    std::istringstream in(r.Out);
    for (std::string text; std::getline(in, text);) {
      if (text.rfind(prefix + " ", 0) != 0) continue;
      std::istringstream words(text.substr(prefix.size() + 1));
      std::string word;
      words >> word;
      while (words >> word) bytes.push_back(std::stoi(word, nullptr, 16));
    }
    return bytes;
  };
  std::vector<int> iram = line("IRAM"), xdata = line("XDATA");
  ASSERT_EQ(iram.size(), 256u);
  ASSERT_GE(xdata.size(), 0x101u);
  const uint16_t wAt = omf.ResolveSymbol("w", 0)->Addr;
  EXPECT_EQ(iram[wAt] | iram[wAt + 1] << 8, 552 + 10);
  const uint16_t bufAt = omf.ResolveSymbol("buf", 0)->Addr;
  EXPECT_EQ((std::vector<int>{xdata[bufAt], xdata[bufAt + 1], xdata[bufAt + 2], xdata[bufAt + 3]}),
            (std::vector<int>{3, 6, 9, 12}));
  const uint16_t bigAt = omf.ResolveSymbol("big", 0)->Addr;
  EXPECT_EQ(xdata[bigAt] | xdata[bigAt + 1] << 8 | xdata[bigAt + 2] << 16 | xdata[bigAt + 3] << 24, 100000);
  const uint16_t fvAt = omf.ResolveSymbol("fv", 0)->Addr;
  EXPECT_EQ((std::vector<int>{iram[fvAt], iram[fvAt + 1], iram[fvAt + 2], iram[fvAt + 3]}),
            (std::vector<int>{0x00, 0x00, 0xC0, 0x3F}));
  EXPECT_EQ(iram[omf.ResolveSymbol("rot", 0)->Addr], 0x03);
  EXPECT_EQ(iram[0x30], 0x5A);
  EXPECT_EQ(xdata[0x100], 0x55);
  const uint16_t ticksAt = omf.ResolveSymbol("ticks", 0)->Addr;
  EXPECT_GT(iram[ticksAt] | iram[ticksAt + 1] << 8, 0);  // the interrupt function ran
  const uint16_t flagAt = omf.ResolveSymbol("flag", 0)->Addr;
  EXPECT_EQ(iram[0x20 + flagAt / 8] >> (flagAt % 8) & 1, 1);
}

// The C examples as a user builds them: wb51 build on the project file,
// then the program run on the simulator to its known results.
class C51ExamplesTest : public C51RunTest {
 protected:
  void CopyExample(const std::string& name) {
    fs::copy(fs::path(WB51_SOURCE_DIR) / "examples" / name, Dir, fs::copy_options::recursive);
  }
  void Build(const std::string& project) {
    TToolResult b = Wb51({"build", (Dir / project).string()});
    ASSERT_EQ(b.ExitCode, 0) << b.Out << b.Err;
    EXPECT_NE(b.Out.find("COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)"), std::string::npos) << b.Out;
    EXPECT_NE(b.Out.find("LINK/LOCATE RUN COMPLETE.  0 ERROR(S)"), std::string::npos) << b.Out;
  }
  // The variable window's lines of the watched names after a run.
  std::vector<std::string> Watch(const std::string& omf, const std::vector<std::string>& names) {
    std::vector<std::string> args{"run", (Dir / omf).string(), "--steps", "20000", "--no-peripherals"};
    for (const std::string& n : names) {
      args.push_back("--watch");
      args.push_back(n);
    }
    TToolResult r = Wb51(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> lines;
    for (const std::string& line : r.Lines())
      for (const std::string& n : names)
        if (line.rfind(n + ": ", 0) == 0) lines.push_back(line);
    return lines;
  }
  // The value of a C variable after the run, read as the debug model says.
  int64_t Value(const TOmf& omf, const std::vector<int>& iram, const std::string& name) {
    const TDefSymbolInfo* s = omf.ResolveSymbol(name, 0);
    EXPECT_NE(s, nullptr) << name;
    if (!s) return -1;
    EXPECT_EQ(s->Region, 2) << name;
    int64_t v = 0;
    for (int k = TypeSize(s->Type) - 1; k >= 0; --k) v = v << 8 | iram.at(s->Addr + k);
    return v;
  }
};

TEST_F(C51ExamplesTest, TwoFiles) {
  CopyExample("c_two_files");
  Build("SCORES.PRJ");
  std::vector<int> iram = Run("SCORES.OMF", "IRAM");
  std::vector<int> sfr = Run("SCORES.OMF", "SFR");
  TCPU cpu;
  TConsoleHost host;
  TOmf omf(cpu, host);
  ASSERT_EQ(omf.LoadFile((Dir / "SCORES.OMF").string()).Outcome, TLoadOutcome::Loaded);
  for (const auto& m : omf.Modules)
    if (m->Name == "MAIN" || m->Name == "CALC") {
      EXPECT_EQ(m->SourceType, stC) << m->Name;
      EXPECT_TRUE(m->LittleEndianData) << m->Name;
    }
  EXPECT_EQ(omf.ResolveSymbol("total", 0)->Type, 4);  // Int: the variable window shows "Int::552, 0228H"
  EXPECT_EQ(Value(omf, iram, "total"), 552);
  EXPECT_EQ(Value(omf, iram, "average"), 92);
  EXPECT_EQ(Value(omf, iram, "best"), 99);
  EXPECT_EQ(omf.ResolveSymbol("product", 0)->Type, 6);
  EXPECT_EQ(Value(omf, iram, "product"), 55200);
  ASSERT_EQ(sfr.size(), 128u);
  EXPECT_EQ(sfr[0x90 - 0x80], 0x5C);  // P1 = average
  // As the variable window shows them: C data least significant byte first.
  EXPECT_EQ(Watch("SCORES.OMF", {"total", "product", "average", "best", "P1"}),
            (std::vector<std::string>{"total: data, Int::552, 0228H", "product: data, Long::55200, 0000D7A0H",
                                      "average: data, Byte::92, 5CH", "best: data, Byte::99, 63H",
                                      "P1: data, Byte::92, 5CH"}));
}

TEST_F(C51ExamplesTest, MixedCAndAssembler) {
  CopyExample("mixed");
  Build("MIXED.PRJ");
  std::vector<int> iram = Run("MIXED.OMF", "IRAM");
  TCPU cpu;
  TConsoleHost host;
  TOmf omf(cpu, host);
  ASSERT_EQ(omf.LoadFile((Dir / "MIXED.OMF").string()).Outcome, TLoadOutcome::Loaded);
  std::vector<std::pair<std::string, TSourceType>> modules;
  for (const auto& m : omf.Modules) modules.emplace_back(m->Name, m->SourceType);
  ASSERT_GE(modules.size(), 2u);
  EXPECT_EQ(modules[0], std::make_pair(std::string("MAIN"), stC));
  EXPECT_EQ(modules[1], std::make_pair(std::string("MULADD"), stASM));
  EXPECT_FALSE(omf.Modules[1]->LittleEndianData);
  EXPECT_EQ(Value(omf, iram, "result"), 12 * 34 + 6);
  EXPECT_EQ(Value(omf, iram, "bias_calls"), 1);
  EXPECT_EQ(Value(omf, iram, "sq_sum"), 30);
  EXPECT_EQ(Watch("MIXED.OMF", {"result", "bias_calls", "sq_sum"}),
            (std::vector<std::string>{"result: data, Word::414, 019EH", "bias_calls: data, Byte::1, 01H",
                                      "sq_sum: data, Word::30, 001EH"}));
}

}  // namespace
}  // namespace wb51::test
