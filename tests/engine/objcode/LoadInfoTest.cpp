// The load-information text.
#include "ObjcodeFixture.h"
#include "objcode/LoadInfo.h"

namespace wb51::test {
namespace {

using LoadInfoTest = ObjcodeTest;

TEST_F(LoadInfoTest, WholeTreeAsText) {
  WriteFile("m.c", "int g;\nvoid f(void) {\n}\nextra line\n");
  TOmfWriter w;
  w.ModuleHeader("PROG")
      .Symbols({{0x05, 2, 0x30, 3, "glob"}})
      .BeginModule("M")
      .SourceName("m.c")
      .Symbols({{0xA0, 1, 0x0010, 4, "xv"}})
      .BeginProc("f")
      .Content(0x0100, {0, 0, 0, 0})
      .ExtSymbols({{0x10, 2, 0x08, 2, "loc"}})
      .BeginDo()
      .Content(0x0102, {0})
      .ExtSymbols({{0, 4, 0x21, 1, "bv"}})
      .EndDo()
      .EndProc()
      .Lines({{0x0100, 2}, {0x0103, 3}})
      .EndModule()
      .ModuleEnd();
  ASSERT_EQ(omf_.LoadFile(WriteOmf("prog.omf", w)).Outcome, TLoadOutcome::Loaded);
  std::vector<std::string> expected{
      "Omf File Name: " + PathOf("prog.omf"),
      "Omf Module Name: PROG",
      "The All Code Begin(0100), Code End(0103)",
      "",
      "Attrib( 5), Region(02), Addr(0030), Type(03)  glob",
      "  SubModule Name:M",
      "  Code Begin(0100), Code End(0103)",
      "Attrib(A0), Region(01), Addr(0010), Type(04)  xv",
      "  Func Name:f",
      "  Func Code Begin(0100), Code End(0103)",
      "Attrib(10), Region(02), Addr(0008), Type(02)  loc",
      "    Block Name:",
      "    Block Code Begin(0102), Code End(0102)",
      "Attrib( 0), Region(04), Addr(0021), Type(01)  bv",
      "    Addr(    )<-->Line(   1)  int g;",
      "    Addr(0100)<-->Line(   2)  void f(void) {",
      "    Addr(0103)<-->Line(   3)  }",
      "    Addr(    )<-->Line(    )  extra line",
      "",
  };
  EXPECT_EQ(LoadInfoLines(omf_), expected);
}

// A default-constructed module with no file loaded prints the empty range FFFF-0000 in both the
// file header and the submodule header. Empty names print as nothing after the colon.
TEST_F(LoadInfoTest, EmptyAndUnnamed) {
  TOmf omf;
  omf.Modules.push_back(std::make_unique<TDefModuleInfo>());
  EXPECT_EQ(LoadInfoLines(omf), (std::vector<std::string>{
                                    "Omf File Name: ", "Omf Module Name: ", "The All Code Begin(FFFF), Code End(0000)",
                                    "", "  SubModule Name:", "  Code Begin(FFFF), Code End(0000)", ""}));
}

}  // namespace
}  // namespace wb51::test
