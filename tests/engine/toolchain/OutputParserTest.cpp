/*
 * Tests the splitting of tool output into lines, the summary and link-result helpers, and the
 * parser that turns assembler and compiler listings and the linker map into build messages. Each
 * fixture test shares one temporary directory, a recording host, a message list and a parser bound
 * to both. Listings are written as CR LF files and parsed through ParseListing, ParseMap or
 * ParseOutputs. The tests then check the message lines, the error and warning counts, host
 * messages and BuildOK.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "BuildTestSupport.h"
#include "toolchain/BuildMessageList.h"
#include "toolchain/OutputParser.h"

using namespace wb51;
using namespace wb51::test;

namespace {

// One assembler listing line: object columns, the include mark in column
// 17, the source line number in columns 20..24, then the source text.
std::string AsmLine(int number, const std::string& text, bool included = false) {
  // The fixed prefix is 16 characters, so the mark falls in column 17, two spaces follow, and %5d
  // fills columns 20..24; the longest result stays far below 64 bytes.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "0000 7400       %c  %5d     ", included ? '=' : ' ', number);
  return buffer + text;
}

// A CR ends a line and a CR LF pair counts as one end. A lone LF only ends lines when the input
// holds no CR, and a 1AH byte drops everything after it.
TEST(ToolOutputLines, LinesEndAtCarriageReturns) {
  struct TCase {
    std::string Bytes;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb\r\nc", {"a\nb", "c"}},  // a lone LF stays in the line
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\x1A"
       "b\r\n",
       {"a"}},                 // 1AH ends the file
      {"x\ny\n", {"x", "y"}},  // no CR at all: LF ends lines
  };
  // PrintToString shows the input with its control bytes escaped when a case fails.
  for (const TCase& c : cases) EXPECT_EQ(SplitToolOutputLines(c.Bytes), c.Lines) << testing::PrintToString(c.Bytes);
}

TEST(ToolOutputLines, SummaryAndLinkResult) {
  // Counts are right-aligned in three columns; 1000 is wider and pushes the rest of the line
  // right.
  EXPECT_EQ(SummaryLine(2, 0), "COMPILE COMPLETED,   2 WARNING(S),   0 ERROR(S)");
  EXPECT_EQ(SummaryLine(123, 1000), "COMPILE COMPLETED, 123 WARNING(S), 1000 ERROR(S)");
  struct TCase {
    const char* Line;
    bool Clean;
  };
  // A lone 0 before ERROR makes the line clean, a count such as 10 does not, and a line without
  // any ERROR word is not clean.
  const TCase cases[] = {
      {"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)", true},
      {"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  10 ERROR(S)", false},
      {"LINK/LOCATE RUN COMPLETE.  1 ERROR", false},
      {"LINK/LOCATE RUN COMPLETE.  100 ERRORS, 0 ERROR", true},
      {"0 ERROR", true},
      {"LINK/LOCATE RUN COMPLETE.", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(LinkResultIsClean(c.Line), c.Clean) << c.Line;
}

// Parser is declared after Messages and Host, so both are already constructed when it is built
// from them.
class OutputParserTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TRecordingHost Host;
  TBuildMessageList Messages;
  TOutputParser Parser{Messages, Host};
};

// The parser numbers messages by counting its own listing lines. Lines marked '=' from an include,
// lines without a numeric field and short lines are not counted. So the error lands on 7, and the
// warning lands on 9 rather than 8, because the line holding a line feed counts twice.
TEST_F(OutputParserTest, AssemblerLineNumbersCountOwnSourceLinesOnly) {
  const std::string source = Dir.File("T.ASM");
  std::vector<std::string> listing = {
      "A51 MACRO ASSEMBLER  T                                    12/12/26 PAGE     1",
      "LOC  OBJ            LINE     SOURCE",
      AsmLine(1, "ORG 0"),
      AsmLine(2, "$INCLUDE (REG.INC)"),
      AsmLine(1, "P0 DATA 80H", true),  // from the included file: not counted
      AsmLine(2, "P1 DATA 90H", true),
      AsmLine(3, "MOV A,#0"),
      "0002 00         1a2     NOP",  // no line-number field
      "short",
      AsmLine(4, "NOP"),
      AsmLine(5, "NOP"),
      AsmLine(6, "NOP"),
      AsmLine(7, "MOV A,,B"),
      "*** ERROR #A9 IN 7 (T.ASM, LINE 7): SYNTAX ERROR",
      "*** WARNING: SHORT",                         // shorter than 25: skipped entirely
      AsmLine(8, "LJMP FAR") + "\n" + "continued",  // holds a line feed: counts twice
      "*** WARNING #A41 IN 8 (T.ASM, LINE 8): ADDRESS OUT OF RANGE",
  };
  // Crlf ends lines with CR LF, so the embedded LF stays inside its listing line and is counted
  // there.
  WriteBytes(Dir.File("T.LST"), Crlf(listing));
  Parser.ParseListing(source, Dir.File("T.LST"));
  EXPECT_EQ(Messages.Lines, (std::vector<std::string>{
                                source + " :ERROR IN (LINE 7), SYNTAX ERROR",
                                source + " :WARNING IN (LINE 9), ADDRESS OUT OF RANGE",
                            }));
  EXPECT_EQ(Parser.Errors, 1);
  EXPECT_EQ(Parser.Warnings, 1);
}

// For compiler listings the number comes from "IN LINE n" and the text after ": ". A message with
// neither gets "(LINE)" and keeps the message from its second character. Only lines starting with
// "***" are read.
TEST_F(OutputParserTest, CompilerLinesTakeTheirNumberFromTheMessage) {
  const std::string source = Dir.File("X.C");
  WriteBytes(Dir.File("X.LST"),
             Crlf({
                 "C51 COMPILER V6.02  X                                     12/12/2026 10:00:00 PAGE 1",
                 "*** WARNING C280 IN LINE 12 OF X.C: 'i': unreferenced local variable",
                 "*** ERROR C202 IN LINE 3 OF X.C: 'undefined_name': undefined identifier",
                 "*** ERROR C100 fatal without position",  // no "IN LINE", no "OF", no ": "
                 "  *** WARNING not at the start of the line: ignored",
             }));
  Parser.ParseListing(source, Dir.File("X.LST"));
  EXPECT_EQ(Messages.Lines, (std::vector<std::string>{
                                source + " :WARNING IN (LINE 12), 'i': unreferenced local variable",
                                source + " :ERROR IN (LINE 3), 'undefined_name': undefined identifier",
                                source + " :ERROR IN (LINE), ** ERROR C100 fatal without position",
                            }));
  EXPECT_EQ(Parser.Warnings, 1);
  EXPECT_EQ(Parser.Errors, 2);
}

TEST_F(OutputParserTest, GbkMessageTextsBecomeUtf8) {
  // "未定义" in GBK, as a compiler run on a Windows code-page source writes it.
  WriteBytes(Dir.File("G.LST"), Crlf({"C51 COMPILER V6", "*** ERROR C1 IN LINE 2 OF G.C: '\xCE\xB4\xB6\xA8\xD2\xE5'"}));
  Parser.ParseListing(Dir.File("G.C"), Dir.File("G.LST"));
  EXPECT_EQ(Messages.Lines, std::vector<std::string>{Dir.File("G.C") + " :ERROR IN (LINE 2), '未定义'"});
}

// The first line decides the tool, so with neither name the listing adds no message, no count and
// no host message.
TEST_F(OutputParserTest, AListingNamingNeitherToolAddsNothing) {
  WriteBytes(Dir.File("Z.LST"), Crlf({"SOME OTHER TOOL", "*** ERROR IN LINE 1 OF Z.C: x"}));
  Parser.ParseListing(Dir.File("Z.C"), Dir.File("Z.LST"));
  EXPECT_TRUE(Messages.Lines.empty());
  EXPECT_EQ(Parser.Errors + Parser.Warnings, 0);
  EXPECT_TRUE(Host.Messages.empty());
}

// ParseOutputs lists the listing messages, then the summary line, a blank line and only the first
// LINK/LOCATE line of the map. The list is shown once under the target's caption.
TEST_F(OutputParserTest, TwoWarningsGiveASuccessfulBuild) {
  const std::string source = Dir.File("X.C");
  WriteBytes(Dir.File("X.LST"),
             Crlf({"C51 COMPILER V6", "*** WARNING C280 IN LINE 4 OF X.C: a", "*** WARNING C280 IN LINE 5 OF X.C: b"}));
  WriteBytes(Dir.File("X.M51"), Crlf({"BL51 LINKER", "", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)",
                                      "LINK/LOCATE RUN COMPLETE.  later line"}));
  Parser.ParseOutputs(source, {source}, {Dir.File("X.LST")});
  EXPECT_EQ(Messages.ShowCount, 1);
  EXPECT_EQ(Messages.Caption, source + " : 编译结果");
  EXPECT_EQ(Messages.Lines, (std::vector<std::string>{
                                source + " :WARNING IN (LINE 4), a",
                                source + " :WARNING IN (LINE 5), b",
                                "COMPILE COMPLETED,   2 WARNING(S),   0 ERROR(S)",
                                "",
                                "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)",
                            }));
  EXPECT_TRUE(Parser.BuildOK);
}

// The old lines are dropped. The missing A.LST adds one host message and one error without a line,
// so the count is 2. With errors present the map is never read, which leaves no blank or link
// line.
TEST_F(OutputParserTest, AnErrorInAnyListingSkipsTheMap) {
  const std::string a = Dir.File("A.ASM"), b = Dir.File("B.C"), target = Dir.File("P.PRJ");
  WriteBytes(Dir.File("B.LST"), Crlf({"C51 COMPILER V6", "*** ERROR C1 IN LINE 2 OF B.C: bad"}));
  WriteBytes(Dir.File("P.M51"), Crlf({"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"}));
  Messages.Lines = {"from the last build"};
  Parser.ParseOutputs(target, {a, b}, {Dir.File("A.LST"), Dir.File("B.LST")});
  // A.LST is missing: one message, one error; B.LST adds its own.
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"程序中包含文件未找到，产生错误"});
  EXPECT_EQ(Messages.Lines, (std::vector<std::string>{
                                b + " :ERROR IN (LINE 2), bad",
                                "COMPILE COMPLETED,   0 WARNING(S),   2 ERROR(S)",
                            }));
  EXPECT_FALSE(Parser.BuildOK);
}

TEST_F(OutputParserTest, TheMapDecidesTheBuildResult) {
  const std::string target = Dir.File("P.PRJ");
  struct TCase {
    const char* Name;
    std::optional<std::string> Map;  // nullopt: no map file
    std::string LastLine;
    bool Ok;
  };
  const TCase cases[] = {
      {"missing", std::nullopt, "LINK/LOCATE RUN COMPLETE.  1 ERROR", false},
      {"ten errors", Crlf({"x", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  10 ERROR(S)"}),
       "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  10 ERROR(S)", false},
      {"clean", Crlf({"LINK/LOCATE RUN COMPLETE.  2 WARNING(S),  0 ERROR(S)"}),
       "LINK/LOCATE RUN COMPLETE.  2 WARNING(S),  0 ERROR(S)", true},
      {"no result line", Crlf({"*** ERROR L104: MULTIPLE PUBLIC DEFINITIONS", " LINK/LOCATE RUN COMPLETE."}),
       "产生错误，请查看：" + Dir.File("P.M51"), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The map left by the previous case is removed so it cannot decide this one.
    std::filesystem::remove(Dir.File("P.M51"));
    if (c.Map) WriteBytes(Dir.File("P.M51"), *c.Map);
    // A fresh list and parser per case keep the counts and BuildOK from carrying over; only Host
    // is shared.
    TBuildMessageList messages;
    TOutputParser parser(messages, Host);
    parser.ParseOutputs(target, {}, {});
    ASSERT_EQ(messages.Lines.size(), 3u);
    EXPECT_EQ(messages.Lines[1], "");
    EXPECT_EQ(messages.Lines[2], c.LastLine);
    EXPECT_EQ(parser.BuildOK, c.Ok);
  }
}

TEST_F(OutputParserTest, ALowerCaseMapIsFoundToo) {
  WriteBytes(Dir.File("p.m51"), Crlf({"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"}));
  // The map name comes from the target's base name, so the lower-case p.prj finds the lower-case
  // p.m51.
  Parser.ParseMap(Dir.File("p.prj"));
  EXPECT_TRUE(Parser.BuildOK);
}

}  // namespace
