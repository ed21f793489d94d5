// The lines of the build-message window: where a double click leads, the
// counts of the caption and the text shown.
#include <gtest/gtest.h>

#include "editor/BuildMessageModel.h"

using namespace wb51;

TEST(BuildMessages, WhereADoubleClickLeads) {
  // One row per output line: the file and line a double click should lead to, whether a
  // line-number error is reported, and whether it is a linker line.
  struct TCase {
    const char* Line;
    std::string File;
    std::optional<int> Line1;
    bool Error;
    bool Linker;
  };
  // A blank after the number makes it unreadable, while blanks before it are accepted, matching
  // ParseLineNumber. A number past int range is an error too, and only the two LINK/LOCATE lines
  // are marked as linker lines.
  const TCase cases[] = {
      {"C:\\WORK\\MAIN.ASM :ERROR IN (LINE 12), UNDEFINED SYMBOL", "C:\\WORK\\MAIN.ASM", 12, false, false},
      {"/w/b.c :WARNING IN (LINE 4), 'a': unreferenced", "/w/b.c", 4, false, false},
      // The compiler's own text between "IN LINE" and "OF", blanks and all.
      {"/w/b.c :ERROR IN (LINE  7 ), x", "/w/b.c", std::nullopt, true, false},
      {"/w/b.c :ERROR IN (LINE   7), x", "/w/b.c", 7, false, false},
      {"/w/b.c :ERROR IN (LINE x), y", "/w/b.c", std::nullopt, true, false},
      {"/w/b.c :ERROR IN (LINE), y", "/w/b.c", std::nullopt, true, false},
      {"/w/b.c :ERROR IN (LINE 99999999999), y", "/w/b.c", std::nullopt, true, false},
      // Without ")," there is no line; without " :" nothing at all.
      {"/w/b.c :ERROR IN (LINE 3) x", "/w/b.c", std::nullopt, false, false},
      {"(LINE 3), x", "", std::nullopt, false, false},
      {"COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)", "", std::nullopt, false, false},
      {"", "", std::nullopt, false, false},
      {"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)", "", std::nullopt, false, true},
      {"LINK/LOCATE RUN COMPLETE.  1 ERROR", "", std::nullopt, false, true},
      {"找不到程序：/opt/omf51/bin/A51.exe", "", std::nullopt, false, false},
  };
  for (const TCase& c : cases) {
    const TMessageTarget t = MessageTarget(c.Line);
    EXPECT_EQ(t.File, c.File) << c.Line;
    EXPECT_EQ(t.Line, c.Line1) << c.Line;
    EXPECT_EQ(!t.LineError.empty(), c.Error) << c.Line;
    EXPECT_EQ(t.IsLinkerLine, c.Linker) << c.Line;
  }
  // The error quotes the text between LINE and the closing bracket exactly, its leading blank
  // included.
  EXPECT_EQ(MessageTarget("/w/b.c :ERROR IN (LINE x), y").LineError, "' x' 不是有效的整数值");
}

TEST(BuildMessages, LineNumbers) {
  // Leading blanks and a plus sign are accepted. A trailing blank, empty text or blank-only text
  // fails, and 2147483648, one past the largest int, is refused.
  EXPECT_EQ(ParseLineNumber("12"), 12);
  EXPECT_EQ(ParseLineNumber("   12"), 12);
  EXPECT_EQ(ParseLineNumber("+3"), 3);
  EXPECT_EQ(ParseLineNumber("12 "), std::nullopt);
  EXPECT_EQ(ParseLineNumber(""), std::nullopt);
  EXPECT_EQ(ParseLineNumber("  "), std::nullopt);
  EXPECT_EQ(ParseLineNumber("2147483648"), std::nullopt);
}

TEST(BuildMessages, KindsAndCounts) {
  const std::vector<std::string> lines = {
      "/w/a.asm :ERROR IN (LINE 3), UNDEFINED SYMBOL", "/w/b.c :WARNING IN (LINE 4), x",
      "COMPILE COMPLETED,   1 WARNING(S),   2 ERROR(S)",  // one error of a missing listing
  };
  EXPECT_EQ(ClassifyMessage(lines[0]), TMessageKind::Error);
  EXPECT_EQ(ClassifyMessage(lines[1]), TMessageKind::Warning);
  EXPECT_EQ(ClassifyMessage(lines[2]), TMessageKind::Summary);
  EXPECT_EQ(ClassifyMessage(""), TMessageKind::Plain);
  EXPECT_EQ(ClassifyMessage("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"), TMessageKind::LinkerClean);
  // An error count other than zero makes the linker line a failure.
  EXPECT_EQ(ClassifyMessage("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  10 ERROR(S)"), TMessageKind::LinkerFailed);
  EXPECT_EQ(ClassifyMessage("产生错误，请查看：/w/a.M51"), TMessageKind::LinkerFailed);
  EXPECT_EQ(ClassifyMessage("找不到程序：/opt/bin/A51"), TMessageKind::Problem);
  // The summary's own figures win: it says 2 errors and 1 warning, although only one error line
  // and one warning line precede it. Counts are errors first.
  EXPECT_EQ(CountMessages(lines), (TMessageCounts{2, 1}));

  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    TMessageCounts Counts;
  };
  // Linker figures are added to the compile summary's, and the short form ending in 1 ERROR counts
  // one error.
  const TCase cases[] = {
      {"clean build",
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  2 WARNING(S),  0 ERROR(S)"},
       {0, 2}},
      {"linker errors",
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  3 ERROR(S)"},
       {3, 0}},
      {"missing map",
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  1 ERROR"},
       {1, 0}},
      // A tool that failed on its own listed error, and those that then
      // had nothing to work on, add nothing to the summary's count.
      {"problems after a summary with errors",
       {"/w/a.asm :ERROR IN (LINE 3), x", "COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)",
        "程序运行失败（退出码 1）：/x/A51", "程序运行失败（退出码 1）：/x/L51", "程序运行失败（退出码 1）：/x/OH51"},
       {1, 0}},
      {"problems after a missing map",
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  1 ERROR",
        "找不到程序：/x/L51.exe"},
       {1, 0}},
      // Nothing else says the build failed: each problem is an error.
      {"problems after a clean build",
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  1 WARNING(S),  0 ERROR(S)",
        "找不到程序：/x/OH51.exe", "程序运行失败（退出码 2）：/x/OH51"},
       {2, 1}},
      {"refused before anything ran", {"项目中的文件含有控制字符，不能编译：a<LF>b.asm"}, {1, 0}},
      {"no summary: the diagnostics counted",
       {"/w/a.asm :ERROR IN (LINE 3), x", "/w/a.asm :WARNING IN (LINE 4), y"},
       {1, 1}},
  };
  // Problems after a summary that already reported errors add nothing. After a clean build each
  // problem is one more error, while the linker's warning stays a warning.
  for (const TCase& c : cases) EXPECT_EQ(CountMessages(c.Lines), c.Counts) << c.Name;
  // The counts, 2 errors and 1 warning, are appended to the caption; with no lines the caption is
  // left as it is.
  EXPECT_EQ(MessageCaption("/w/P.PRJ : 编译结果", lines), "/w/P.PRJ : 编译结果（2 个错误，1 个警告）");
  EXPECT_EQ(MessageCaption("编译连接结果信息", {}), "编译连接结果信息");
}

TEST(BuildMessages, DisplayText) {
  // A listing of the Windows tools holds GBK text after a UTF-8 path.
  EXPECT_EQ(MessageDisplayText("/w/程序.c :ERROR IN (LINE 1), \xD1\xD3\xCA\xB1 x"),
            "/w/程序.c :ERROR IN (LINE 1), 延时 x");
  // A tab shows as one blank; carriage returns and other control bytes show as readable tags, CR
  // and hex with H.
  EXPECT_EQ(MessageDisplayText("a\tb"), "a b");
  EXPECT_EQ(MessageDisplayText("a\rb\x01"), "a<CR>b<01H>");
  // An invalid trailing byte becomes the UTF-8 replacement character.
  EXPECT_EQ(MessageDisplayText("x\xFF"), "x\xEF\xBF\xBD");
}
