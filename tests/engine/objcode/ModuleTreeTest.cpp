// The module browser's texts: list names, a module's attribute lines, and
// the whole tree of modules, functions, blocks and symbols.
#include "ObjcodeFixture.h"
#include "objcode/ModuleTree.h"

namespace wb51::test {
namespace {

using ModuleTreeTest = ObjcodeTest;

// A module without a name is listed as "NO NAME". Its attribute lines are the code range, the
// source name and the source type text; the type text is an empty string for stNone, not a missing
// line.
TEST_F(ModuleTreeTest, NamesAndAttributeLines) {
  TDefModuleInfo m;
  EXPECT_EQ(ModuleListName(m), "NO NAME");
  m.Name = "MAIN";
  EXPECT_EQ(ModuleListName(m), "MAIN");
  m.CodeBegin = 0x0100;
  m.CodeEnd = 0x01AF;
  m.SourceName = "main.c";
  const struct {
    TSourceType Type;
    const char* Kind;
  } cases[] = {{stASM, "ASM"}, {stC, "C"}, {stNone, ""}};
  for (const auto& c : cases) {
    m.SourceType = c.Type;
    EXPECT_EQ(ModuleAttributeLines(m), (std::vector<std::string>{"Code Begin(0100),Code End(01AF)", "main.c", c.Kind}));
  }
}

// Region 9 and type 20 have no name, so the tree prints them as hexadecimal region(09) and
// type(14). Each nesting level indents two more spaces. The second module, unnamed and without
// code, becomes "module NO NAME  no code".
TEST_F(ModuleTreeTest, WholeTreeOneEntryPerLine) {
  WriteFile("m.c", "int g;\n");
  TOmfWriter w;
  w.ModuleHeader("PROG")
      .Symbols({{0x05, 2, 0x30, 3, "glob"}})
      .BeginModule("M")
      .SourceName("m.c")
      .Symbols({{0, 1, 0x0010, 4, "xv"}, {0, 9, 0x0011, 20, "odd"}})
      .BeginProc("f")
      .Content(0x0100, {0, 0, 0, 0})
      .ExtSymbols({{0, 2, 0x08, 2, "loc"}})
      .BeginDo()
      .Content(0x0102, {0})
      .ExtSymbols({{0, 4, 0x21, 1, "bv"}})
      .EndDo()
      .EndProc()
      .EndModule()
      .BeginModule("")
      .EndModule()
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  const std::vector<std::string> expected{
      "symbol glob  data 0030  Byte", "module M  code 0100-0103  C  m.c",
      "  symbol xv  xdata 0010  Int", "  symbol odd  region(09) 0011  type(14)",
      "  function f  code 0100-0103", "    symbol loc  data 0008  Char",
      "    block  code 0102-0102",    "      symbol bv  bit 0021  Bit",
      "module NO NAME  no code",
  };
  EXPECT_EQ(ModuleTreeLines(omf_), expected);
}

}  // namespace
}  // namespace wb51::test
