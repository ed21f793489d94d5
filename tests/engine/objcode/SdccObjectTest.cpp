// An absolute object written by an independent tool chain (SDCC's linker,
// see tests/data/objcode/sdcc/make.sh): modules, functions, symbols, lines.
#include "ObjcodeFixture.h"

namespace wb51::test {
namespace {

class SdccObjectTest : public ObjcodeTest {
 protected:
  void SetUp() override {
    ObjcodeTest::SetUp();
    ASSERT_EQ(omf_.LoadFile(std::string(WB51_TEST_DATA) + "/objcode/sdcc/prog.omf").Outcome, TLoadOutcome::Loaded);
  }
  const TDefModuleInfo* Find(const std::string& name) const {
    for (const auto& m : omf_.Modules)
      if (m->Name == name) return m.get();
    return nullptr;
  }
};

TEST_F(SdccObjectTest, ModulesAndFunctions) {
  std::vector<std::string> names;
  for (const auto& m : omf_.Modules) names.push_back(m->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"prog", "main", "util", "OTHER_SDCC_STUFF"}));
  EXPECT_EQ(omf_.ModuleName, "prog");
  const TDefModuleInfo* main = Find("main");
  const TDefModuleInfo* util = Find("util");
  ASSERT_TRUE(main && util);
  ASSERT_EQ(main->Funcs.size(), 1u);
  EXPECT_EQ(main->Funcs[0]->Name, "main");
  ASSERT_EQ(util->Funcs.size(), 1u);
  EXPECT_EQ(util->Funcs[0]->Name, "add_scaled");
  EXPECT_EQ(main->Funcs[0]->CodeBegin, 0x0068);
  EXPECT_EQ(util->Funcs[0]->CodeBegin, 0x00B9);
  EXPECT_EQ(omf_.CodeBegin, 0x0000);
  EXPECT_EQ(cpu_.PC, 0x0000);
  // The reset vector jumps to the start-up code.
  EXPECT_EQ(cpu_.Code[0x0000], 0x02);

  TModuleFunc mf = omf_.FindModuleFunc(0x00C0);
  ASSERT_TRUE(mf.Func);
  EXPECT_EQ(mf.Func->Name, "add_scaled");
  EXPECT_EQ(mf.Module, util);
}

TEST_F(SdccObjectTest, Symbols) {
  const TDefModuleInfo* main = Find("main");
  const TDefModuleInfo* util = Find("util");
  ASSERT_TRUE(main && util);
  const TDefSymbolInfo* counter = TOmf::FindSymbol(main->Symbols, "counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Addr, 0x0008);
  // SDCC flags its memory space codes (42H for data); the loader keeps the
  // space, and SDCC's debug file beside the object gives the C type.
  EXPECT_EQ(counter->Region, 2);
  EXPECT_EQ(counter->Type, 3);  // unsigned char: Byte
  const TDefSymbolInfo* results = TOmf::FindSymbol(main->Symbols, "results");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->Region, 1);
  EXPECT_EQ(results->Type, 4);  // __xdata int[4]: its first Int
  const TDefSymbolInfo* fn = TOmf::FindSymbol(main->Symbols, "main");
  ASSERT_NE(fn, nullptr);
  EXPECT_TRUE(fn->IsCodeLabel());
  EXPECT_EQ(fn->Addr, 0x0068);
  EXPECT_NE(TOmf::FindSymbol(util->Symbols, "scale"), nullptr);
  // The local of add_scaled resolves at an address inside it; SDCC's debug
  // file beside the object puts it into the function's scope.
  const TDefSymbolInfo* r = omf_.ResolveSymbol("r", 0x00C0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(util->Funcs.size(), 1u);
  EXPECT_EQ(r, TOmf::FindSymbol(util->Funcs[0]->Symbols, "r"));
  EXPECT_EQ(omf_.ResolveSymbol("r", 0x0070), nullptr);  // not known outside add_scaled
}

TEST_F(SdccObjectTest, LineNumbers) {
  const TDefModuleInfo* main = Find("main");
  const TDefModuleInfo* util = Find("util");
  ASSERT_TRUE(main && util);
  // main.c: line 8 "void main(void)" and line 11 "for (...)" start at the
  // same address; the later line keeps it.
  EXPECT_EQ(main->LineAddress(8), -1);
  EXPECT_EQ(main->LineAddress(11), 0x0068);
  EXPECT_EQ(main->LineAddress(12), 0x006C);
  EXPECT_EQ(main->LineAddress(18), 0x00B8);
  EXPECT_EQ(main->Lines.Count(), 18);
  auto pos = omf_.LineOfAddress(0x006C);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->Module, main);
  EXPECT_EQ(pos->Line, 12);
  EXPECT_EQ(util->LineAddress(3), -1);  // "int add_scaled(...)" shares its address with line 5
  EXPECT_EQ(util->LineAddress(5), 0x00B9);
  EXPECT_EQ(util->LineAddress(11), 0x00DB);
  EXPECT_GE(omf_.LineAddrs.IndexOf(0x00DB), 0);
  // No source records: the C file named after the module, beside the
  // object, is the module's source.
  EXPECT_EQ(main->SourceType, stC);
  ASSERT_EQ(main->SourceLines.size(), 18u);
  EXPECT_EQ(main->SourceLines[7], "void main(void)");
}

}  // namespace
}  // namespace wb51::test
