// Loading module sources after the record walk: C sources, assembler
// listings (which give the line table) and the collapsing of duplicate line
// addresses.
#include "ObjcodeFixture.h"

namespace wb51::test {
namespace {

// A listing line: address at positions 1-4, object bytes from position 6,
// a marker at position 17, the line-number field at 20-24, source from 30.
std::string L(const std::string& addr, const std::string& bytes, const std::string& lineNo, const std::string& text,
              char col17 = ' ') {
  std::string s(29, ' ');
  s.replace(0, addr.size(), addr);
  s.replace(5, bytes.size(), bytes);
  s[16] = col17;
  s.replace(19, 5, std::string(5 - lineNo.size(), ' ') + lineNo);
  return s + text;
}

TEST(ListingParse, LineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> sources;
    std::vector<int32_t> lines;
  } cases[] = {
      {"address and bytes", L("0100", "7401", "3", "MOV A,#1"), {"MOV A,#1"}, {0x0100}},
      {"no object bytes", L("    ", "", "4", "; comment"), {"; comment"}, {-1}},
      {"address without bytes", L("0100", "", "4", "ORG 100H"), {"ORG 100H"}, {-1}},
      {"lower-case hex is no address", L("01ab", "74", "1", "x"), {"x"}, {-1}},
      {"'=' at position 17 is left out", L("0010", "", "2", "X EQU 10H", '='), {}, {}},
      {"line number field ending in a blank", L("0100", "74", "12 ", "x"), {}, {}},
      {"line number field with a letter", L("0100", "74", "1a2", "x"), {}, {}},
      {"shorter than 28 characters", L("0100", "74", "1", "").substr(0, 27), {}, {}},
      {"28 characters: empty source", L("0100", "74", "1", "").substr(0, 28), {""}, {0x0100}},
      {"five-digit line number", L("FFFF", "22", "65535", "RET"), {"RET"}, {0xFFFF}},
      {"CR LF, CR alone and 1AH",
       L("0000", "02", "1", "A") + "\r\n" + L("0003", "E4", "2", "B") + "\r" + L("0004", "22", "3", "C") + "\x1A" +
           L("0005", "00", "4", "D"),
       {"A", "B", "C"},
       {0x0000, 0x0003, 0x0004}},
      {"embedded line feed: text cut, rest examined",
       L("0100", "74", "5", "MOV A,#1") + "\n" + L("0102", "F5", "6", "MOV B,A"),
       {"MOV A,#1", "MOV B,A"},
       {0x0100, 0x0102}},
      {"embedded line feed after an '=' line",
       L("0010", "", "1", "X EQU 1", '=') + "\n" + L("0102", "F5", "2", "Y"),
       {"Y"},
       {0x0102}},
      {"embedded line feed followed by a short piece", L("0100", "74", "5", "A") + "\nshort", {"A"}, {0x0100}},
      {"a listing without carriage returns ends its lines at line feeds",
       "A51 MACRO ASSEMBLER  TEST\n\n" + L("0000", "02", "1", "A") + "\n" + L("0003", "E4", "2", "B") + "\n",
       {"A", "B"},
       {0x0000, 0x0003}},
      {"with carriage returns, a line feed piece that is no listing line ends that line",
       "A51 MACRO ASSEMBLER  TEST\n" + L("0000", "02", "1", "A") + "\r\n" + L("0003", "E4", "2", "B") + "\r\n",
       {"B"},
       {0x0003}},
      {"page header lines are skipped",
       "A51 MACRO ASSEMBLER  TEST          01/01/99   PAGE 1\r\n\r\n" + L("0000", "02", "1", "LJMP 0"),
       {"LJMP 0"},
       {0x0000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> sources;
    TLongIntList lines;
    omf::ParseListing(c.text, sources, lines);
    EXPECT_EQ(sources, c.sources);
    EXPECT_EQ(lines.Items(), c.lines);
  }
}

// A listing of many line feeds is read in one pass: as one carriage-return
// line holding 200,000 pieces, and as a file of line feeds only (about 8 MB
// each). Copying the rest of the text for every piece would take hundreds of
// gigabytes here.
TEST(ListingParse, ManyLineFeedsInOnePass) {
  constexpr int Count = 200000;
  std::string pieces;
  for (int i = 0; i < Count; ++i) pieces += L("0100", "74", "1", "MOV A,#1") + "\n";
  for (const std::string& text : {pieces, pieces + "\r\n"}) {
    std::vector<std::string> sources;
    TLongIntList lines;
    omf::ParseListing(text, sources, lines);
    EXPECT_EQ(sources.size(), size_t{Count});
    EXPECT_EQ(lines.Count(), Count);
  }
}

TEST(SourceText, SplitLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(omf::SplitTextLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(omf::SplitTextLines("a\n"), (V{"a"}));
  EXPECT_EQ(omf::SplitTextLines("a\n\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(omf::SplitTextLines("\r\n"), (V{""}));
  EXPECT_EQ(omf::SplitTextLines(""), V{});
  EXPECT_EQ(omf::SplitTextLines("\xd6\xd0\xce\xc4\n"), (V{"\xd6\xd0\xce\xc4"}));  // GBK bytes kept as they are
}

TEST(LineTable, CollapseDuplicateAddresses) {
  struct Case {
    std::vector<int32_t> in, out;
  } cases[] = {
      {{0x10, -1, 0x10}, {-1, -1, 0x10}},  // only lines without code between: the later line keeps it
      {{0x10, 0x10}, {-1, 0x10}},          // the later one is the last line
      {{0x10, 0x10, 0x10, -1}, {-1, -1, 0x10, -1}},
      {{0x10, 0x12, 0x10}, {0x10, 0x12, 0x10}},  // not consecutive lines with code
      {{-1, -1}, {-1, -1}},
      {{}, {}},
      {{0x10}, {0x10}},
  };
  for (const Case& c : cases) {
    TLongIntList l;
    for (int32_t a : c.in) l.Add(a);
    omf::CollapseDuplicateLines(l);
    EXPECT_EQ(l.Items(), c.out);
  }
}

using SourceLoadTest = ObjcodeTest;

TEST_F(SourceLoadTest, CSourceLinesAndLineTable) {
  WriteFile("main.c", "void main(void)\r\n{\r\n  P1 = 0;\n  for (;;)\n    ;\n}\n");
  TOmfWriter w;
  w.BeginModule("MAIN")
      .SourceName("main.c")
      .BeginProc("main")
      .Content(0x0100, {0x75, 0x90, 0x00, 0x80, 0xFE})
      .Lines({{0x0100, 3}, {0x0103, 4}, {0x0103, 5}, {0x0103, 6}})
      .EndProc()
      .EndModule()
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  const TDefModuleInfo& m = Module(0);
  EXPECT_EQ(m.SourceType, stC);
  ASSERT_EQ(m.SourceLines.size(), 6u);
  EXPECT_EQ(m.SourceLines[0], "void main(void)");
  EXPECT_EQ(m.SourceLines[2], "  P1 = 0;");
  // Lines 4-6 share one address: it belongs to the last of them.
  EXPECT_EQ(LinesOf(m), (std::vector<int32_t>{-1, -1, 0x0100, -1, -1, 0x0103}));
  EXPECT_EQ(omf_.LineAddrs.Items(), (std::vector<int32_t>{0x0100, 0x0103}));
  auto pos = omf_.LineOfAddress(0x0103);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->Line, 6);
}

TEST_F(SourceLoadTest, ListingReplacesLineRecords) {
  std::string listing = L("", "", "", "A51 LISTING") + "\r\n" + L("0000", "020100", "1", "LJMP START") + "\r\n" +
                        L("0010", "", "2", "X EQU 10H", '=') + "\r\n" + L("", "", "3", "; start") + "\r\n" +
                        L("0100", "7401", "4", "START: MOV A,#1") + "\r\n" + L("0102", "80FE", "5", "SJMP $") + "\r\n" +
                        L("0104", "", "6", "END") + "\r\n";
  WriteFile("PROG.LST", listing);
  TOmfWriter w;
  w.BeginModule("PROG")
      .SourceName("PROG.LST")
      .Lines({{0x0999, 9}})  // replaced by the listing
      .EndModule()
      .Content(0x0000, {0x02, 0x01, 0x00})
      .Content(0x0100, {0x74, 0x01, 0x80, 0xFE})
      .ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  const TDefModuleInfo& m = Module(0);
  EXPECT_EQ(m.SourceType, stASM);
  EXPECT_EQ(m.SourceLines, (std::vector<std::string>{"LJMP START", "; start", "START: MOV A,#1", "SJMP $", "END"}));
  EXPECT_EQ(LinesOf(m), (std::vector<int32_t>{0x0000, -1, 0x0100, 0x0102, -1}));
  EXPECT_EQ(m.CodeBegin, 0x0000);
  EXPECT_EQ(m.CodeEnd, 0x0103);
  EXPECT_EQ(omf_.LineAddrs.Items(), (std::vector<int32_t>{0x0000, 0x0100, 0x0102}));
}

TEST_F(SourceLoadTest, MissingSourceStopsTheLoadNamingTheFile) {
  WriteFile("first.c", "int a;\n");
  TOmfWriter w;
  w.BeginModule("FIRST")
      .SourceName("first.c")
      .Content(0x0100, {0xAA})
      .EndModule()
      .BeginModule("SECOND")
      .SourceName("gone.c")
      .Content(0x0200, {0xBB})
      .EndModule()
      .ModuleEnd();
  cpu_.PC = 0x4444;
  const TLoadResult result = omf_.LoadFile(WriteOmf("prog.omf", w));
  EXPECT_EQ(result.Outcome, TLoadOutcome::SourceMissing);
  EXPECT_EQ(result.Message, "不能打开文件：gone.c");
  EXPECT_EQ(result.Path, "gone.c");
  EXPECT_FALSE(result.Succeeded());
  EXPECT_TRUE(result.CodeLoaded());
  // What was loaded before the failure stays.
  EXPECT_EQ(cpu_.Code[0x0100], 0xAA);
  EXPECT_EQ(cpu_.Code[0x0200], 0xBB);
  EXPECT_EQ(writer_.CodeRanges.size(), 2u);
  ASSERT_EQ(omf_.Modules.size(), 2u);
  EXPECT_EQ(Module(0).SourceLines, std::vector<std::string>{"int a;"});
  EXPECT_EQ(cpu_.PC, 0x4444);
}

TEST_F(SourceLoadTest, SourceFoundBesideObjectWithOtherCaseAndDosPath) {
  std::filesystem::create_directory(dir_ / "obj");
  WriteFile("obj/main.c", "line1\n");
  WriteFile("obj/util.lst", L("0000", "22", "1", "RET"));
  WriteFile("obj/abs.c", "abs\n");
  TOmfWriter w;
  w.BeginModule("MAIN").SourceName("MAIN.C").EndModule();
  w.BeginModule("UTIL").SourceName("SRC\\UTIL.LST").EndModule();
  w.BeginModule("ABS").SourceName("C:\\WORK\\ABS.C").EndModule().ModuleEnd();
  ASSERT_EQ(omf_.LoadFile(WriteOmf("obj/prog.omf", w)).Outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(Module(0).SourceLines, std::vector<std::string>{"line1"});
  EXPECT_EQ(Module(1).SourceLines, std::vector<std::string>{"RET"});
  EXPECT_EQ(Module(2).SourceLines, std::vector<std::string>{"abs"});
}

// Names in object files are GBK (the Windows tool chain's code page); the
// file on disk has the name in the file system's encoding (UTF-8 here).
// Names written by tools on Linux are UTF-8 and are found as they are.
TEST_F(SourceLoadTest, GbkAndUtf8SourceNamesAreFoundAndShownDecoded) {
  WriteFile("系统.c", "gbk\n");
  WriteFile("数据.c", "utf8\n");
  TOmfWriter w;
  w.BeginModule("A").SourceName("\xCF\xB5\xCD\xB3.c").EndModule();  // 系统.c in GBK
  w.BeginModule("B").SourceName("数据.c").EndModule().ModuleEnd();
  ASSERT_EQ(LoadOmf(w), TLoadOutcome::Loaded);
  EXPECT_EQ(Module(0).SourceLines, std::vector<std::string>{"gbk"});
  EXPECT_EQ(Module(1).SourceLines, std::vector<std::string>{"utf8"});

  TOmfWriter missing;
  missing.BeginModule("C").SourceName("\xC8\xB1.c").EndModule().ModuleEnd();  // 缺.c in GBK
  const TLoadResult result = omf_.LoadFile(WriteOmf("m.omf", missing));
  EXPECT_EQ(result.Outcome, TLoadOutcome::SourceMissing);
  EXPECT_EQ(result.Message, "不能打开文件：缺.c");
}

}  // namespace
}  // namespace wb51::test
