// A51's object of a translated module rewritten as the C module: each
// function's code in its own scope, fixups following their bytes, C line
// numbers and typed C symbols, the byte order in the translator id.
#include <gtest/gtest.h>

#include "CModule.h"

namespace wb51::c51 {
namespace {

using omf51::TBodyItem;

// What A51 makes of a module with two functions in ?PR?M (segment 1) and
// a variable in ?DT?M (segment 2): marker labels among its debug symbols.
omf51::TObjectModule AsmObject() {
  omf51::TObjectModule m;
  m.Name = "M";
  m.Segments = {{1, omf51::SpaceCode, omf51::RelUnit, 0, 10, "?PR?M"},
                {2, omf51::SpaceData, omf51::RelUnit, 0, 2, "?DT?M"}};
  m.Externs = {{0, omf51::SpaceCode, "_ext"}};
  m.Publics = {{1, omf51::SpaceCode, 0, omf51::dtype::Label, "_f"}};
  m.Body.push_back(TBodyItem::MakeScope(omf51::BlkBeginModule, "M"));
  m.Body.push_back(TBodyItem::MakeSymbols(omf51::DefLocals, {{1, omf51::SpaceCode, 0, 0, "?D1"},  // f begins
                                                             {1, omf51::SpaceCode, 0, 0, "?D2"},  // line 4
                                                             {1, omf51::SpaceCode, 3, 0, "?D3"},  // line 5
                                                             {1, omf51::SpaceCode, 6, 0, "?D4"},  // g begins
                                                             {1, omf51::SpaceCode, 6, 0, "?D5"},  // line 9
                                                             {2, omf51::SpaceData, 0, 3, "?D6"},  // the variable
                                                             {2, omf51::SpaceData, 0, 3, "_count"}}));
  // One content record over both functions: LCALL _ext; RET; ... with a
  // fixup in each function.
  std::string bytes("\x12\x00\x00\x22\x00\x00\x02\x00\x00\x22", 10);
  m.Body.push_back(TBodyItem::MakeContent(
      1, 0, bytes, {{1, omf51::RefWord, omf51::IdExternal, 0, 0}, {7, omf51::RefWord, omf51::IdSegment, 1, 0}}));
  m.Body.push_back(TBodyItem::MakeLines({{1, 0, 1}, {1, 3, 2}}));  // lines of the generated text
  m.Body.push_back(TBodyItem::MakeScope(omf51::BlkEndModule, "M"));
  return m;
}

TEST(CModule, FunctionsLinesAndSymbols) {
  TAsmOutput asmOut;
  asmOut.Markers["?D1"] = {TMarker::FuncBegin, 0, "", "f"};
  asmOut.Markers["?D2"] = {TMarker::Line, 4, "", ""};
  asmOut.Markers["?D3"] = {TMarker::Line, 5, "", ""};
  asmOut.Markers["?D4"] = {TMarker::FuncBegin, 0, "", "g"};
  asmOut.Markers["?D5"] = {TMarker::Line, 9, "", ""};
  asmOut.Markers["?D6"] = {TMarker::Symbol, 0, "G$count$0_0$0", ""};
  asmOut.Absolutes.push_back({"G$P1$0_0$0", 0x90});
  cdb::TFile debug = cdb::Parse(
      "M:M\n"
      "F:G$f$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
      "F:FM$g$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
      "S:G$count$0_0$0({2}SI:S),E,0,0\n"
      "S:G$P1$0_0$0({1}SC:U),I,0,0\n"
      "S:LM.g$i$1_0$1({2}SI:U),R,0,0,[r6,r7]\n"
      "S:LM.g$s$1_0$1({2}SI:U),B,1,-2\n"
      "S:G$ext$0_0$0({2}DF,SV:S),C,0,0\n");

  TCModuleInput in;
  in.Asm = &asmOut;
  in.Debug = &debug.Modules.at(0);
  in.SourceName = "D:\\LAB\\M.C";
  omf51::TObjectModule c = MakeCModule(AsmObject(), in);

  EXPECT_EQ(c.Translator, omf51::trn::C51);
  EXPECT_EQ(c.SourceName, "D:\\LAB\\M.C");
  EXPECT_EQ(c.LibraryRequests, (std::vector<std::string>{RuntimeLibrary}));
  EXPECT_EQ(c.SegmentOrder, (std::vector<std::string>{"?C_C51STARTUP", "?C_INITSEG", "?C_INITEND"}));
  EXPECT_EQ(c.Publics.size(), 1u);  // the linker's names stay as A51 made them

  // The body: module scope, symbols, then each function with exactly its code.
  std::vector<std::string> shape;
  for (const TBodyItem& item : c.Body) {
    switch (item.Kind) {
      case TBodyItem::Scope:
        shape.push_back("scope" + std::to_string(item.Block) + ":" + item.Name);
        break;
      case TBodyItem::Content:
        shape.push_back("code" + std::to_string(item.Offset) + "+" + std::to_string(item.Bytes.size()));
        break;
      case TBodyItem::Symbols:
        shape.push_back("symbols" + std::to_string(item.Def));
        break;
      case TBodyItem::ScopeSymbols:
        shape.push_back("scopesymbols");
        break;
      case TBodyItem::Lines:
        shape.push_back("lines");
        break;
    }
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"scope0:M", "symbols1", "symbols0", "scope2:f", "code0+6", "scope5:f",
                                             "scope2:g", "scopesymbols", "code6+4", "scope5:g", "lines", "scope3:M"}));
  const TBodyItem& f = c.Body[4];
  ASSERT_EQ(f.Fixups.size(), 1u);
  EXPECT_EQ(f.Fixups[0].RefLoc, 1);
  EXPECT_EQ(f.Fixups[0].Block, omf51::IdExternal);
  const TBodyItem& g = c.Body[8];
  ASSERT_EQ(g.Fixups.size(), 1u);
  EXPECT_EQ(g.Fixups[0].RefLoc, 1);  // 7 in the whole record, 1 in g's part
  EXPECT_EQ(g.Bytes, std::string("\x02\x00\x00\x22", 4));

  // C lines replace the generated text's lines.
  const std::vector<omf51::TLine>& lines = c.Body[10].LineList;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Line, 4);
  EXPECT_EQ(lines[1].Offset, 3);
  EXPECT_EQ(lines[1].Line, 5);
  EXPECT_EQ(lines[2].Line, 9);

  // Module symbols: the global function and variable are public, the
  // static function local; the SFR sits at its fixed address.
  const std::vector<omf51::TSymbol>& publics = c.Body[1].SymbolList;
  const std::vector<omf51::TSymbol>& locals = c.Body[2].SymbolList;
  auto find = [](const std::vector<omf51::TSymbol>& list, const std::string& name) -> const omf51::TSymbol* {
    for (const auto& s : list)
      if (s.Name == name) return &s;
    return nullptr;
  };
  ASSERT_NE(find(publics, "f"), nullptr);
  EXPECT_EQ(find(publics, "f")->Type, omf51::dtype::Label);
  ASSERT_NE(find(locals, "g"), nullptr);
  const omf51::TSymbol* count = find(publics, "count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->SegId, 2);
  EXPECT_EQ(count->Space, omf51::SpaceData);
  EXPECT_EQ(count->Type, omf51::dtype::Int);
  const omf51::TSymbol* p1 = find(publics, "P1");
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->SegId, 0);
  EXPECT_EQ(p1->Offset, 0x90);
  EXPECT_EQ(p1->Type, omf51::dtype::Byte);
  EXPECT_EQ(find(publics, "ext"), nullptr);  // declared, not defined here
  // g's register variable is at R6 of bank 0; its stack variable is left out.
  const std::vector<omf51::TSymbol>& gLocals = c.Body[7].SymbolList;
  ASSERT_EQ(gLocals.size(), 1u);
  EXPECT_EQ(gLocals[0].Name, "i");
  EXPECT_EQ(gLocals[0].Offset, 6);
  EXPECT_EQ(gLocals[0].Type, omf51::dtype::Word);

  // The object writes and reads back.
  omf51::TObjectFile back = omf51::ReadObjectFile(omf51::WriteObjectModule(c));
  ASSERT_EQ(back.Modules.size(), 1u);
  EXPECT_EQ(back.Modules[0].Body.size(), c.Body.size());
}

TEST(CModule, WithoutDebugOnlyScopesAndCode) {
  TAsmOutput asmOut;
  asmOut.Markers["?D1"] = {TMarker::FuncBegin, 0, "", "f"};
  asmOut.Markers["?D2"] = {TMarker::Line, 4, "", ""};
  TCModuleInput in;
  in.Asm = &asmOut;
  in.WithDebug = false;
  omf51::TObjectModule c = MakeCModule(AsmObject(), in);
  for (const TBodyItem& item : c.Body) {
    EXPECT_NE(item.Kind, TBodyItem::Lines);
    EXPECT_NE(item.Kind, TBodyItem::Symbols);
  }
  EXPECT_TRUE(c.SourceName.empty());
}

}  // namespace
}  // namespace wb51::c51
