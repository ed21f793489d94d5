// Lookups on the debug-information model, on trees built directly.
#include <gtest/gtest.h>

#include "objcode/Omf.h"

namespace wb51 {
namespace {

TDefSymbolInfo Sym(const std::string& name, uint16_t addr = 0, uint8_t region = 2, uint8_t type = 3) {
  TDefSymbolInfo s;
  s.Name = name;
  s.Addr = addr;
  s.Region = region;
  s.Type = type;
  return s;
}

TDefModuleInfo& AddModule(TOmf& omf, const std::string& name, uint16_t begin, uint16_t end) {
  omf.Modules.push_back(std::make_unique<TDefModuleInfo>());
  TDefModuleInfo& m = *omf.Modules.back();
  m.Name = name;
  m.CodeBegin = begin;
  m.CodeEnd = end;
  return m;
}

TDefBlockInfo& AddBlock(std::vector<std::unique_ptr<TDefBlockInfo>>& list, const std::string& name, uint16_t begin,
                        uint16_t end) {
  list.push_back(std::make_unique<TDefBlockInfo>());
  TDefBlockInfo& b = *list.back();
  b.Name = name;
  b.CodeBegin = begin;
  b.CodeEnd = end;
  return b;
}

void SetLines(TDefModuleInfo& m, std::initializer_list<int32_t> lines) {
  m.Lines.Clear();
  for (int32_t a : lines) m.Lines.Add(a);
}

// Two overlapping modules: A 0100-01FF with functions f 0100-010F and g
// 0110-011F (g has two do-blocks), B 0180-02FF with function h 0180-0190,
// and an empty module C that received no code.
class OmfModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    omf.Symbols.push_back(Sym("x", 0x30));
    omf.Symbols.push_back(Sym("onlyGlobal", 0x31));
    TDefModuleInfo& a = AddModule(omf, "A", 0x0100, 0x01FF);
    a.Symbols.push_back(Sym("x", 0x40));
    a.Symbols.push_back(Sym("modA", 0x41));
    TDefBlockInfo& f = AddBlock(a.Funcs, "f", 0x0100, 0x010F);
    f.Symbols.push_back(Sym("x", 0x50));
    TDefBlockInfo& g = AddBlock(a.Funcs, "g", 0x0110, 0x011F);
    AddBlock(g.Blocks, "", 0x0112, 0x0118).Symbols.push_back(Sym("x", 0x60));
    AddBlock(g.Blocks, "", 0x0114, 0x0116).Symbols.push_back(Sym("x", 0x61));
    TDefModuleInfo& b = AddModule(omf, "B", 0x0180, 0x02FF);
    b.Symbols.push_back(Sym("modB", 0x70));
    b.Symbols.push_back(Sym("x", 0x71));
    AddBlock(b.Funcs, "h", 0x0180, 0x0190);
    TDefModuleInfo& c = AddModule(omf, "C", 0xFFFF, 0);
    c.Symbols.push_back(Sym("modC", 0x80));
    c.Symbols.push_back(Sym("modB", 0x81));
  }
  TOmf omf;
};

TEST_F(OmfModelTest, FindModuleFuncTakesFirstFunctionElseLastHoldingModule) {
  struct Case {
    uint16_t address;
    const char* module;
    const char* func;
  } cases[] = {
      {0x0105, "A", "f"},         {0x0110, "A", "g"},         {0x011F, "A", "g"},
      {0x0150, "A", nullptr},  // inside A, outside its functions, B does not hold it
      {0x0185, "B", "h"},      // A holds it without a function: the search goes on to B
      {0x01A0, "B", nullptr},  // both hold it, no function: the last holding module
      {0x0300, nullptr, nullptr}, {0xFFFF, nullptr, nullptr}, {0x0000, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    TModuleFunc r = omf.FindModuleFunc(c.address);
    if (c.module) {
      ASSERT_NE(r.Module, nullptr);
      EXPECT_EQ(r.Module->Name, c.module);
    } else {
      EXPECT_EQ(r.Module, nullptr);
    }
    if (c.func) {
      ASSERT_NE(r.Func, nullptr);
      EXPECT_EQ(r.Func->Name, c.func);
    } else {
      EXPECT_EQ(r.Func, nullptr);
    }
  }
}

TEST_F(OmfModelTest, ResolveSymbolPrefersInnermostLatestScope) {
  struct Case {
    const char* name;
    uint16_t address;
    int expectedAddr;  // -1: none
  } cases[] = {
      {"x", 0x0300, 0x30},  // outside every module: the global record
      {"x", 0x0150, 0x40},  // module A
      {"x", 0x0105, 0x50},  // function f
      {"x", 0x0113, 0x60},  // first do-block of g
      {"x", 0x0115, 0x61},  // both do-blocks hold it: the later one wins
      {"x", 0x011A, 0x40},  // g declares nothing: module A
      {"x", 0x01A0, 0x71},  // A and B hold it: B is the later module
      {"onlyGlobal", 0x0105, 0x31},
      {"modB", 0x0105, 0x70},  // declared only in modules not holding the address: first module
      {"modC", 0x0000, 0x80},
      {"X", 0x0105, -1},  // names are case-sensitive
      {"nothing", 0x0105, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(c.address));
    const TDefSymbolInfo* s = omf.ResolveSymbol(c.name, c.address);
    if (c.expectedAddr < 0) {
      EXPECT_EQ(s, nullptr);
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Addr, c.expectedAddr);
    }
  }
}

TEST_F(OmfModelTest, FindSymbolReturnsFirstExactMatch) {
  TSymbolList list{Sym("a", 1), Sym("b", 2), Sym("a", 3)};
  ASSERT_NE(TOmf::FindSymbol(list, "a"), nullptr);
  EXPECT_EQ(TOmf::FindSymbol(list, "a")->Addr, 1);
  EXPECT_EQ(TOmf::FindSymbol(list, "A"), nullptr);
  EXPECT_EQ(TOmf::FindSymbol({}, "a"), nullptr);
}

TEST_F(OmfModelTest, EmptyModuleHoldsNoAddress) {
  const TDefModuleInfo& c = *omf.Modules[2];
  for (uint32_t a : {0u, 0x100u, 0xFFFFu}) EXPECT_FALSE(c.Holds(static_cast<uint16_t>(a)));
  SetLines(*omf.Modules[2], {0x0000, 0xFFFF});
  EXPECT_FALSE(omf.LineOfAddress(0x0000).has_value());
  ASSERT_TRUE(omf.LineOfAddress(0x0000, false).has_value());
  EXPECT_EQ(omf.LineOfAddress(0x0000, false)->Module, &c);
  EXPECT_FALSE(omf.LineAtOrBefore(0x0000).has_value());
}

TEST_F(OmfModelTest, LineOfAddressTakesFirstMatchingLine) {
  TDefModuleInfo& a = *omf.Modules[0];
  TDefModuleInfo& b = *omf.Modules[1];
  SetLines(a, {-1, 0x0100, 0x0104, -1, 0x0110, 0x0104});
  SetLines(b, {0x0180, 0x0188, 0x0190});
  auto r = omf.LineOfAddress(0x0104);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Module, &a);
  EXPECT_EQ(r->Line, 3);
  r = omf.LineOfAddress(0x0188);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Module, &b);
  EXPECT_EQ(r->Line, 2);
  // Inside module A but starting no line.
  EXPECT_FALSE(omf.LineOfAddress(0x0102));
  // A line of B at an address B does not hold is found only when every module is tried.
  SetLines(b, {0x0050});
  EXPECT_FALSE(omf.LineOfAddress(0x0050));
  ASSERT_TRUE(omf.LineOfAddress(0x0050, false));
  EXPECT_EQ(omf.LineOfAddress(0x0050, false)->Module, &b);
}

TEST_F(OmfModelTest, LineAtOrBeforeGivesLineBeforeFirstLaterLineStart) {
  TDefModuleInfo& a = *omf.Modules[0];
  SetLines(a, {0x0100, -1, 0x0108, -1, 0x0120, 0x0130});
  struct Case {
    uint16_t address;
    int line;  // 0: nothing
  } cases[] = {
      {0x0102, 2},               // entry 2 (0108H) is the first one above: line 2, which has no code
      {0x010A, 4},               // first entry above is index 4 (0120H): line 4
      {0x0125, 5}, {0x0100, 2},  // an address at a line start still gives the line before the next start
      {0x0130, 0},               // at the last line start: nothing
      {0x0150, 0},               // after it: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto r = omf.LineAtOrBefore(c.address);
    if (c.line == 0) {
      EXPECT_FALSE(r);
    } else {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->Module, &a);
      EXPECT_EQ(r->Line, c.line);
    }
  }
  // A module with fewer than two entries is never tried.
  SetLines(a, {0x0200});
  EXPECT_FALSE(omf.LineAtOrBefore(0x0150));
}

TEST_F(OmfModelTest, LineAtOrBeforeMovesOnToNextHoldingModule) {
  SetLines(*omf.Modules[0], {0x0100, 0x0180});
  SetLines(*omf.Modules[1], {0x0180, 0x01C0});
  auto r = omf.LineAtOrBefore(0x01A0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Module, omf.Modules[1].get());
  EXPECT_EQ(r->Line, 1);
}

TEST_F(OmfModelTest, LineAddressAndFillLineAddrs) {
  SetLines(*omf.Modules[0], {-1, 0x0100, 0x0104});
  SetLines(*omf.Modules[1], {0x0104, -1});
  const TDefModuleInfo& a = *omf.Modules[0];
  EXPECT_EQ(a.LineAddress(1), -1);
  EXPECT_EQ(a.LineAddress(2), 0x0100);
  EXPECT_EQ(a.LineAddress(3), 0x0104);
  EXPECT_EQ(a.LineAddress(0), -1);
  EXPECT_EQ(a.LineAddress(4), -1);
  omf.FillLineAddrs();
  EXPECT_EQ(omf.LineAddrs.Items(), (std::vector<int32_t>{0x0100, 0x0104, 0x0104}));
}

TEST_F(OmfModelTest, ClearResetsEverything) {
  omf.FileName = "x.omf";
  omf.ModuleName = "M";
  omf.CodeBegin = 0x10;
  omf.CodeEnd = 0x20;
  omf.LineAddrs.Add(5);
  omf.Clear();
  EXPECT_TRUE(omf.FileName.empty());
  EXPECT_TRUE(omf.ModuleName.empty());
  EXPECT_EQ(omf.CodeBegin, 0xFFFF);
  EXPECT_EQ(omf.CodeEnd, 0);
  EXPECT_TRUE(omf.Symbols.empty());
  EXPECT_TRUE(omf.Modules.empty());
  EXPECT_EQ(omf.LineAddrs.Count(), 0);

  TDefModuleInfo m;
  m.Name = "n";
  m.SourceName = "s.c";
  m.SourceType = stC;
  m.CodeBegin = 1;
  m.CodeEnd = 2;
  m.Lines.Add(1);
  m.SourceLines.push_back("x");
  m.Symbols.push_back(Sym("a"));
  AddBlock(m.Funcs, "f", 1, 2);
  m.Clear();
  EXPECT_TRUE(m.Name.empty() && m.SourceName.empty() && m.Symbols.empty() && m.Funcs.empty() && m.SourceLines.empty() &&
              m.Lines.Empty());
  EXPECT_EQ(m.SourceType, stNone);
  EXPECT_EQ(m.CodeBegin, 0xFFFF);
  EXPECT_EQ(m.CodeEnd, 0);
}

TEST(OmfNames, CodeLabelsRegionsAndTypes) {
  struct Case {
    uint8_t region, type;
    const char* name;
    bool label;
  } cases[] = {
      {0, 0, "main", true}, {0, 10, "loop", true}, {0, 0, "?C0001", false},
      {0, 0, "", false},    {1, 0, "main", false}, {0, 4, "main", false},
  };
  for (const Case& c : cases) {
    TDefSymbolInfo s = Sym(c.name, 0, c.region, c.type);
    EXPECT_EQ(s.IsCodeLabel(), c.label) << c.name << " " << int(c.region) << " " << int(c.type);
  }
  EXPECT_STREQ(RegionName(0), "code");
  EXPECT_STREQ(RegionName(5), "const");
  EXPECT_EQ(RegionName(6), nullptr);
  EXPECT_STREQ(TypeName(10), "Label");
  EXPECT_STREQ(TypeName(11), "Void*");
  EXPECT_EQ(TypeName(12), nullptr);
  EXPECT_EQ(TypeSize(4), 2);
  EXPECT_EQ(TypeSize(6), 4);
  EXPECT_EQ(TypeSize(11), 3);
  EXPECT_EQ(TypeSize(200), 0);
  EXPECT_STREQ(SourceTypeText(stASM), "ASM");
  EXPECT_STREQ(SourceTypeText(stC), "C");
  EXPECT_STREQ(SourceTypeText(stNone), "");
}

}  // namespace
}  // namespace wb51
