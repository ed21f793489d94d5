// SDCC's debug files (.cdb, .adb) and the completion of modules linked by
// SDCC: sources found beside the object by the module name, C types and
// memory spaces from the .cdb, and the byte order of SDCC's data.
#include <filesystem>

#include "ObjcodeFixture.h"
#include "common/FileBytes.h"
#include "objcode/CdbReader.h"
#include "objcode/WatchValue.h"

namespace wb51::test {
namespace {

namespace fs = std::filesystem;

const std::string FixtureDir = std::string(WB51_TEST_DATA) + "/objcode/sdcc";

TEST(CdbReader, RecordsOfEveryKind) {
  const cdb::TFile f = cdb::Parse(
      "M:util\n"
      "F:G$add_scaled$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
      "F:Futil$isr$0_0$0({2}DF,SV:S),C,0,0,1,3,2\n"
      "S:Futil$scale$0_0$0({2}SI:S),E,0,0\n"
      "S:Lutil.add_scaled$r$1_0$2({2}SI:S),R,0,0,[r6,r7]\r\n"
      "S:Lutil.add_scaled$q$1_0$2({4}SL:S),B,1,-5\n"
      "L:Futil$scale$0_0$0:9\n"
      "L:C$util.c$6$1_0$2:C6\n"
      "L:A$util$133:C8\n");
  ASSERT_EQ(f.Modules.size(), 1u);
  const cdb::TModule& m = f.Modules[0];
  EXPECT_EQ(f.FindModule("UTIL"), &m);
  ASSERT_EQ(m.Functions.size(), 2u);
  EXPECT_EQ(m.Functions[0].Name, "add_scaled");
  EXPECT_FALSE(m.Functions[0].IsInterrupt);
  EXPECT_TRUE(m.Functions[1].IsInterrupt);
  EXPECT_EQ(m.Functions[1].InterruptNumber, 3);
  EXPECT_EQ(m.Functions[1].RegisterBank, 2);
  EXPECT_EQ(m.Functions[1].Scope, 'F');
  ASSERT_EQ(m.Symbols.size(), 3u);
  const cdb::TSymbol& r = m.Symbols[1];
  EXPECT_EQ(r.Scope, 'L');
  EXPECT_EQ(r.File, "util");
  EXPECT_EQ(r.Function, "add_scaled");
  EXPECT_EQ(r.Name, "r");
  EXPECT_EQ(r.Level, 1);
  EXPECT_EQ(r.Space, 'R');
  EXPECT_EQ(r.Registers, (std::vector<int>{6, 7}));
  EXPECT_EQ(cdb::RegisterAddress(r, 0), 6);
  EXPECT_EQ(cdb::RegisterAddress(r, 2), 0x16);
  EXPECT_TRUE(m.Symbols[2].OnStack);
  EXPECT_EQ(m.Symbols[2].StackOffset, -5);
  EXPECT_EQ(f.Addresses.at("Futil$scale$0_0$0"), 9u);
  EXPECT_EQ(f.Addresses.count("A$util$133"), 0u);  // assembler lines are not symbols
  ASSERT_EQ(f.Lines.size(), 1u);
  EXPECT_EQ(f.Lines[0].File, "util.c");
  EXPECT_EQ(f.Lines[0].Line, 6);
  EXPECT_EQ(f.Lines[0].Address, 0xC6u);
}

TEST(CdbReader, TypeCodesAndSpaces) {
  struct {
    const char* Chain;
    uint8_t Type;
  } const cases[] = {
      {"{1}SC:S", 2},     {"{1}SC:U", 3},           {"{2}SI:S", 4},    {"{2}SS:U", 5},    {"{4}SL:S", 6},
      {"{4}SL:U", 7},     {"{4}SF:S", 8},           {"{1}SX:U", 1},    {"{1}SB0$1:U", 1}, {"{8}DA4d,SI:S", 4},
      {"{3}DG,SC:U", 11}, {"{2}DX,SC:U", 5},        {"{1}DD,SC:U", 3}, {"{2}DF,SV:S", 0}, {"{3}STpoint:S", 12},
      {"{0}SV:S", 9},     {"{6}DA2d,DA3d,SC:S", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(cdb::TypeCode(c.Chain), c.Type) << c.Chain;
  EXPECT_EQ(cdb::Region('C'), 0);
  EXPECT_EQ(cdb::Region('F'), 1);
  EXPECT_EQ(cdb::Region('E'), 2);
  EXPECT_EQ(cdb::Region('I'), 2);
  EXPECT_EQ(cdb::Region('G'), 3);
  EXPECT_EQ(cdb::Region('J'), 4);
  EXPECT_EQ(cdb::Region('B'), std::nullopt);
  EXPECT_EQ(cdb::Region('Z'), std::nullopt);
}

TEST(CdbReader, RegistersThatAreNotOneRunHaveNoAddress) {
  cdb::TSymbol s;
  s.Registers = {7, 6};
  EXPECT_EQ(cdb::RegisterAddress(s, 0), std::nullopt);
  s.Registers = {-1};  // "[a]"
  EXPECT_EQ(cdb::RegisterAddress(s, 0), std::nullopt);
  s.Registers = {};
  EXPECT_EQ(cdb::RegisterAddress(s, 0), std::nullopt);
}

TEST(CdbReader, DamagedTextIsSkippedLineByLine) {
  const cdb::TFile f = cdb::Parse(
      "S:G$x$0_0$0({2}SI:S\n"         // no closing parenthesis
      "S:Q$y$0_0$0({2}SI:S),E,0,0\n"  // unknown scope
      "L:G$z$0_0$0:XYZ\n"             // not hexadecimal
      "F:\n"
      "S:G$ok$0_0$0({1}SC:S),E,0,0,[r9\n"  // register list cut off
      "\x01\x02garbage\n"
      "S:G$w$0_0$0({2}SI:S),E,0,0");
  ASSERT_EQ(f.Modules.size(), 1u);
  ASSERT_EQ(f.Modules[0].Symbols.size(), 2u);
  EXPECT_EQ(f.Modules[0].Symbols[0].Name, "ok");
  EXPECT_EQ(f.Modules[0].Symbols[1].Name, "w");
  EXPECT_TRUE(f.Addresses.empty());
}

// The fixture copied into a scratch folder, so files can be renamed or
// left out.
class SdccCompletionTest : public ObjcodeTest {
 protected:
  void Copy(const std::string& from, const std::string& to) { fs::copy_file(FixtureDir + "/" + from, dir_ / to); }
  const TDefModuleInfo* Find(const std::string& name) const {
    for (const auto& m : omf_.Modules)
      if (m->Name == name) return m.get();
    return nullptr;
  }
  static const TDefSymbolInfo* Local(const TDefModuleInfo& m, const std::string& name) {
    for (const auto& f : m.Funcs)
      if (const TDefSymbolInfo* s = TOmf::FindSymbol(f->Symbols, name)) return s;
    return nullptr;
  }
};

TEST_F(SdccCompletionTest, SourcesTypesAndByteOrderFromBesideTheObject) {
  Copy("prog.omf", "prog.omf");
  Copy("prog.cdb", "prog.cdb");
  Copy("main.c", "MAIN.C");  // a name written on Windows
  Copy("util.c", "util.c");
  ASSERT_EQ(omf_.LoadFile(PathOf("prog.omf")).Outcome, TLoadOutcome::Loaded);
  const TDefModuleInfo* main = Find("main");
  const TDefModuleInfo* util = Find("util");
  ASSERT_TRUE(main && util);
  EXPECT_EQ(main->SourceType, stC);
  EXPECT_EQ(fs::path(main->SourceName).filename(), "MAIN.C");
  EXPECT_EQ(util->SourceType, stC);
  ASSERT_GE(util->SourceLines.size(), 11u);
  EXPECT_EQ(util->SourceLines[4], "    int r = a * scale;");
  EXPECT_TRUE(main->LittleEndianData);
  EXPECT_TRUE(util->LittleEndianData);
  EXPECT_EQ(Find("prog")->SourceType, stNone);  // the program's own scope has no source
  EXPECT_FALSE(Find("OTHER_SDCC_STUFF")->LittleEndianData);

  struct {
    const TDefSymbolInfo* Symbol;
    uint8_t Region, Type;
    uint16_t Addr;
  } const cases[] = {
      {TOmf::FindSymbol(util->Symbols, "scale"), 2, 4, 0x09},  // static int
      {Local(*main, "i"), 2, 4, 0x06},                         // int in r6, r7
      {Local(*util, "k"), 2, 3, 0x0B},                         // char (SDCC's plain char is unsigned)
      {Local(*util, "t"), 2, 3, 0x05},                         // char in r5
      {TOmf::FindSymbol(main->Symbols, "P1"), 2, 3, 0x90},     // an SFR
      {TOmf::FindSymbol(main->Symbols, "TR0"), 4, 1, 0x8C},    // an SFR bit
      {TOmf::FindSymbol(main->Symbols, "main"), 0, 0, 0x68},   // the function
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.Symbol, nullptr) << "case " << (&c - cases);
    EXPECT_EQ(c.Symbol->Region, c.Region) << c.Symbol->Name;
    EXPECT_EQ(c.Symbol->Type, c.Type) << c.Symbol->Name;
    EXPECT_EQ(c.Symbol->Addr, c.Addr) << c.Symbol->Name;
  }
  // The local of add_scaled resolves inside it with its C type.
  const TDefSymbolInfo* r = omf_.ResolveSymbol("r", 0x00C0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Type, 4);

  // The variable window reads SDCC's data least significant byte first.
  cpu_.XData[0x0001] = 0x28;  // results[0] = 552
  cpu_.XData[0x0002] = 0x02;
  cpu_.IRam[0x09] = 0xFE;  // scale = -2
  cpu_.IRam[0x0A] = 0xFF;
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "results", 0x0068), "results: xdata, Int::552, 0228H");
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "scale", 0x00C0), "scale: data, Int::-2, FFFEH");
}

TEST_F(SdccCompletionTest, WithoutTheDebugFileSourcesAndSpacesStillServe) {
  Copy("prog.omf", "prog.omf");
  Copy("main.c", "main.c");
  ASSERT_EQ(omf_.LoadFile(PathOf("prog.omf")).Outcome, TLoadOutcome::Loaded);
  const TDefModuleInfo* main = Find("main");
  const TDefModuleInfo* util = Find("util");
  ASSERT_TRUE(main && util);
  EXPECT_EQ(main->SourceType, stC);
  EXPECT_EQ(util->SourceType, stNone);  // util.c is not there: the load goes on without it
  EXPECT_TRUE(util->SourceLines.empty());
  // The space flag is dropped, so the variable window shows a value; the
  // type stays the object's.
  const TDefSymbolInfo* counter = TOmf::FindSymbol(main->Symbols, "counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Region, 2);
  EXPECT_EQ(counter->Type, 0);
  EXPECT_TRUE(main->LittleEndianData);
}

TEST_F(SdccCompletionTest, ADamagedDebugFileNeitherStopsNorBreaksTheLoad) {
  Copy("prog.omf", "prog.omf");
  Copy("main.c", "main.c");
  Copy("util.c", "util.c");
  std::string cdb = *ReadWholeFile(FixtureDir + "/prog.cdb");
  WriteFile("prog.cdb", cdb.substr(0, cdb.size() / 3) + "\nS:G$bad(((\nL:G$x$0_0$0\n\xff\xfe");
  ASSERT_EQ(omf_.LoadFile(PathOf("prog.omf")).Outcome, TLoadOutcome::Loaded);
  ASSERT_NE(Find("util"), nullptr);
  EXPECT_EQ(Find("util")->SourceType, stC);
}

TEST_F(SdccCompletionTest, ModulesWithSourceRecordsAreLeftAlone) {
  // An object of our own tool chain: the source-name record names the
  // source; a .cdb lying beside it changes nothing.
  WriteFile("calc.c", "int x;\n");
  WriteFile("prog.cdb", "M:calc\nS:G$x$0_0$0({2}SI:S),E,0,0\n");
  TOmfWriter w;
  w.BeginModule("calc").SourceName("calc.c");
  w.Symbols({{0, 2, 0x30, 5, "x"}}).EndModule("calc").ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  const TDefModuleInfo& m = Module(0);
  EXPECT_FALSE(m.LittleEndianData);
  ASSERT_EQ(m.Symbols.size(), 1u);
  EXPECT_EQ(m.Symbols[0].Type, 5);
}

}  // namespace
}  // namespace wb51::test
