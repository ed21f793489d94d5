// Assembled programs on the workbench's simulator against the ucsim 8051
// simulator (s51, Debian package sdcc-ucsim): the lab examples and random
// straight-line programs written in assembler must leave the same internal
// RAM, core SFRs and external RAM in both. Skipped when s51 is missing.
//
// The random programs keep away from what the two models treat
// differently: ports, timers and serial SFRs, PSW as a byte or bit
// destination (s51 keeps the old register bank and a stale parity there),
// POP into SP and MOVX @Ri with a non-zero P2.
#include <random>
#include <regex>

#include "ToolchainSupport.h"
#include "mcu/Cpu.h"
#include "mcu/Simulator.h"
#include "objcode/Omf.h"
#include "support/UcsimSession.h"

namespace wb51::test {
namespace {

// s51 dumps this much external RAM as 0x200 / 16 = 32 rows of 16 bytes, after 16 rows of internal
// RAM and 8 rows of SFRs.
constexpr unsigned XDataCompared = 0x200;

using TS51State = TS51Dump;

// Writes the code from address 0 up to end as Intel HEX, plus a script that steps s51 the given
// number of instructions and dumps memory, then parses the dump. It returns true only when all 16
// + 8 + 32 = 56 rows were parsed, so a failed or cut-short s51 run fails the caller's assertion.
bool RunS51(const std::string& s51, const TScratchDir& dir, const TCPU& cpu, uint16_t end, uint64_t steps,
            TS51State& state) {
  dir.Write("prog.ihx", IntelHexOf(cpu.Code, 0, end));
  dir.Write("cmds.txt", S51StepScript(dir.File("prog.ihx").string(), steps, XDataCompared));
  std::string output;
  // The shell's own result is not checked; success is judged by the rows parsed.
  RunShell(S51Command(s51, dir.File("cmds.txt").string()), output);
  state = ParseS51Dump(output);
  return state.Rows.size() == 16 + 8 + XDataCompared / 16;
}

// Assembles and links a program in-process and loads it into a reset image.
std::unique_ptr<TCPU> Load(const std::vector<omf51::TObjectModule>& modules, uint16_t& end) {
  // A link error is recorded as a test failure, but the image is still loaded.
  l51::TLinkResult r = LinkModules(modules);
  EXPECT_EQ(r.Errors, 0) << r.Map;
  auto cpu = std::make_unique<TCPU>();
  TOmf omf;
  omf.Cpu = cpu.get();
  omf.ReadOmfRecords(reinterpret_cast<const uint8_t*>(r.Omf.data()), r.Omf.size());
  end = omf.CodeEnd;
  // The reset values of SP (07H) and the ports (FFH) are set by hand so that both simulators start
  // from the same state.
  cpu->Sfr(sfr::SP) = 0x07;
  for (uint8_t port : {sfr::P0, sfr::P1, sfr::P2, sfr::P3}) cpu->Sfr(port) = 0xFF;
  return cpu;
}

// Compares, returning the number of differences (the first few reported).
int Compare(const TS51State& ref, const TCPU& cpu, bool comparePorts) {
  int mismatches = 0;
  // Every difference is counted, but only the first six are reported.
  auto check = [&](const char* space, unsigned address, uint8_t theirs, uint8_t ours) {
    if (theirs == ours || ++mismatches > 6) return;
    ADD_FAILURE() << space << " " << std::hex << address << ": ours " << int(ours) << ", s51 " << int(theirs);
  };
  // Dump rows 0 to 15 hold internal RAM, 16 to 23 SFRs 80H to FFH, 24 on external RAM. For
  // example, ACC at E0H is in row 16 + (E0H - 80H) / 16 = 22, column 0, and in cpu.SFR at index
  // 60H.
  for (unsigned a = 0; a < 256; ++a) check("IRAM", a, ref.Rows[a / 16][a % 16], cpu.IRam[a]);
  for (unsigned a : {sfr::ACC, sfr::B, sfr::PSW, sfr::SP, sfr::DPL, sfr::DPH})
    check("SFR", a, ref.Rows[16 + (a - 0x80) / 16][a % 16], cpu.SFR[a - 0x80]);
  // Only the examples compare P1 and P2; the random programs pass false.
  if (comparePorts)
    for (unsigned a : {sfr::P1, sfr::P2}) check("SFR", a, ref.Rows[16 + (a - 0x80) / 16][a % 16], cpu.SFR[a - 0x80]);
  for (unsigned a = 0; a < XDataCompared; ++a) check("XDATA", a, ref.Rows[24 + a / 16][a % 16], cpu.XData[a]);
  return mismatches;
}

// Read in binary; a missing file gives an empty text.
std::string ExampleText(const std::string& path) {
  std::ifstream in(fs::path(WB51_SOURCE_DIR) / "examples" / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UcsimRunTest, ExamplesMatchUcsim) {
  const std::string s51 = FindProgram("s51");
  if (s51.empty()) GTEST_SKIP() << "s51 (package sdcc-ucsim) not installed";
  TScratchDir dir("s51ex");
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;  // path, module name
    uint64_t steps;
  } cases[] = {
      {{{"blink/BLINK.ASM", "BLINK"}}, 12000},
      {{{"table/TABLE.ASM", "TABLE"}}, 500},
      {{{"sort/SORT.ASM", "SORT"}}, 2000},
      {{{"lights/MAIN.ASM", "MAIN"}, {"lights/DELAY.ASM", "DELAY"}}, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0].first);
    std::vector<omf51::TObjectModule> modules;
    // Each file is assembled in-process under its module name.
    for (auto [path, name] : c.files) modules.push_back(ObjectOf(ExampleText(path), name));
    uint16_t end = 0;
    std::unique_ptr<TCPU> cpu = Load(modules, end);
    TS51State ref;
    ASSERT_TRUE(RunS51(s51, dir, *cpu, end, c.steps, ref));
    // Both simulators run the same number of instructions, and ours must complete every one of
    // them.
    EXPECT_EQ(SimulateInstructions(*cpu, c.steps), c.steps);
    EXPECT_EQ(ref.Pc, cpu->PC);
    EXPECT_EQ(Compare(ref, *cpu, true), 0);
  }
}

// Random programs in assembler: each template names its operands (%d a
// direct address, %b a bit, %i immediate data, %r R0/R1, %n R0..R7, %w a
// small 16-bit value, %L a label right after the instruction).
class TAsmProgramGenerator {
 public:
  // The generator is seeded, so a failing seed rebuilds the same program.
  explicit TAsmProgramGenerator(uint32_t seed) : Rng(seed) {}

  std::string Text;
  int Steps = 0;

  // Each call starts over. MOV P2,#0 keeps MOVX @Ri in page 0 and counts as the first step, and
  // each generated instruction adds one step, so the run stops as DONE is reached.
  void Generate(int count) {
    Text = "\tORG 0\n\tMOV P2,#0\n";
    Steps = 1;
    for (int k = 0; k < count; ++k) Instruction(k);
    Text += "DONE:\tSJMP DONE\n\tEND\n";
  }

 private:
  // Uniform in 0..n-1, so n must not be zero.
  unsigned Random(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(Rng); }
  std::string Hex(unsigned v) {
    char buf[8];
    // The leading 0 and the H suffix make a value such as ABH read as the number "0ABH", not as a
    // name; the largest value used, 1EFH, fits the buffer as "01EFH".
    std::snprintf(buf, sizeof buf, "0%XH", v);
    return buf;
  }
  // One time in five this is ACC, B, DPL or DPH; otherwise it is an address from 00H to 7FH, so
  // ports, timers, serial SFRs, PSW and SP are never chosen.
  std::string Direct() {
    static const char* const sfrs[] = {"ACC", "B", "DPL", "DPH"};
    if (Random(5) == 0) return sfrs[Random(4)];
    return Hex(Random(0x80));
  }
  // One time in four this is a bit of ACC or B; otherwise it is a bit address from 00H to 7FH.
  std::string Bit() {
    if (Random(4) == 0) return std::string(Random(2) ? "ACC." : "B.") + std::to_string(Random(8));
    return Hex(Random(0x80));
  }

  // Every %L names a label placed right after the instruction, so a branch goes to the next line
  // whether or not it is taken. Each instruction therefore runs exactly once, which keeps Steps
  // exact.
  void Instruction(int k) {
    static const char* const templates[] = {
        "MOV A,#%i",    "MOV A,%d",       "MOV A,@%r",       "MOV A,%n",   "MOV %d,A",    "MOV %d,#%i",
        "MOV %d,%d",    "MOV %d,@%r",     "MOV %d,%n",       "MOV @%r,A",  "MOV @%r,#%i", "MOV @%r,%d",
        "MOV %n,A",     "MOV %n,#%i",     "MOV %n,%d",       "ADD A,%d",   "ADD A,#%i",   "ADDC A,@%r",
        "ADDC A,%n",    "SUBB A,%d",      "SUBB A,#%i",      "INC %d",     "INC @%r",     "DEC %n",
        "DEC A",        "INC A",          "ANL A,%d",        "ANL %d,#%i", "ORL A,#%i",   "ORL %d,A",
        "XRL A,@%r",    "XRL %d,#%i",     "CLR A",           "CPL A",      "RL A",        "RLC A",
        "RR A",         "RRC A",          "SWAP A",          "DA A",       "MUL AB",      "DIV AB",
        "XCH A,%d",     "XCH A,%n",       "XCHD A,@%r",      "SETB %b",    "CLR %b",      "CPL %b",
        "SETB C",       "CLR C",          "CPL C",           "MOV C,%b",   "MOV %b,C",    "ANL C,%b",
        "ANL C,/%b",    "ORL C,%b",       "ORL C,/%b",       "PUSH %d",    "POP %d",      "MOV DPTR,#%w",
        "INC DPTR",     "MOVX @DPTR,A",   "MOVX A,@DPTR",    "MOVX @%r,A", "MOVX A,@%r",  "CJNE A,#%i,%L",
        "CJNE A,%d,%L", "CJNE %n,#%i,%L", "CJNE @%r,#%i,%L", "DJNZ %n,%L", "DJNZ %d,%L",  "JZ %L",
        "JNZ %L",       "JC %L",          "JNC %L",          "JB %b,%L",   "JNB %b,%L",   "JBC %b,%L",
    };
    std::string t = templates[Random(sizeof templates / sizeof templates[0])];
    std::string line = "\t";
    bool label = false;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '%') {
        line += t[i];
        continue;
      }
      // Every % in the templates is followed by one operand letter.
      const char f = t[++i];
      if (f == 'd') line += Direct();
      if (f == 'b') line += Bit();
      if (f == 'i') line += Hex(Random(256));
      if (f == 'r') line += "R" + std::to_string(Random(2));
      if (f == 'n') line += "R" + std::to_string(Random(8));
      // DPTR values stay below 1F0H.
      if (f == 'w') line += Hex(Random(0x1F0));
      if (f == 'L') {
        line += "L" + std::to_string(k);
        label = true;
      }
    }
    Text += line + "\n";
    if (label) Text += "L" + std::to_string(k) + ":\n";
    ++Steps;
  }

  std::mt19937 Rng;
};

// By default 25 programs of 300 instructions each run, one per seed from 1; WB51_UCSIM_PROGRAMS
// sets the count. The first program that differs is printed, and the loop stops there.
TEST(UcsimRunTest, RandomAssemblerProgramsMatchUcsim) {
  const std::string s51 = FindProgram("s51");
  if (s51.empty()) GTEST_SKIP() << "s51 (package sdcc-ucsim) not installed";
  TScratchDir dir("s51rand");
  uint32_t programs = 25;
  if (const char* n = std::getenv("WB51_UCSIM_PROGRAMS"))
    programs = static_cast<uint32_t>(std::strtoul(n, nullptr, 10));
  int instructions = 0;
  for (uint32_t seed = 1; seed <= programs; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    TAsmProgramGenerator gen(seed);
    gen.Generate(300);
    uint16_t end = 0;
    std::unique_ptr<TCPU> cpu = Load({ObjectOf(gen.Text, "R")}, end);
    TS51State ref;
    ASSERT_TRUE(RunS51(s51, dir, *cpu, end, static_cast<uint64_t>(gen.Steps), ref));
    EXPECT_EQ(SimulateInstructions(*cpu, static_cast<uint64_t>(gen.Steps)), static_cast<uint64_t>(gen.Steps));
    EXPECT_EQ(cpu->PC, end - 1) << "every jump lands on the next line, so the run ends at DONE";
    EXPECT_EQ(ref.Pc, cpu->PC);
    // The ports are left out, as the random programs keep away from them.
    if (Compare(ref, *cpu, false)) {
      ADD_FAILURE() << gen.Text;
      break;
    }
    instructions += gen.Steps;
  }
  std::printf("s51 comparison: %u assembled programs, %d instructions\n", programs, instructions);
}

}  // namespace
}  // namespace wb51::test
