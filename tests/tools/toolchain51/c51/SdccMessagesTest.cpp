// SDCC's and its preprocessor's messages read into C51 diagnostics.
#include <gtest/gtest.h>

#include "SdccMessages.h"

namespace wb51::c51 {
namespace {

// Compiler messages with numbers, parser syntax errors with a column, preprocessor messages with
// line and column, continuation lines, a CRLF ending, a message with no file, a signal report and
// plain chatter all go into one parse.
TEST(SdccMessages, EveryFormSdccWrites) {
  const std::vector<TSdccMessage> m = ParseSdccMessages(
      "/tmp/c51-1/main.c:12: error 20: Undefined identifier 'x'\n"
      "/tmp/c51-1/main.c:13: syntax error: token -> 'while' ; column 7\n"
      "/tmp/c51-1/inc1/calc.h:3:21: fatal error: nothere.h: No such file or directory\n"
      "compilation terminated.\n"
      "In file included from /tmp/c51-1/main.c:1:\n"
      "/tmp/c51-1/main.c:2:2: error: #error boom\n"
      "/tmp/c51-1/main.c:3:2: warning: #warning hmm\n"
      "/tmp/c51-1/main.c:6: error 47: indirections to different types assignment   \n"
      "from type 'const-float literal'\n"
      "  to type 'int generic* fixed'\n"
      "/tmp/c51-1/main.c:7: warning 85: in function foo unreferenced local variable : 'b'\r\n"
      "at 1: warning 117: unknown compiler option '--foo' ignored\n"
      "Caught signal 11: SIGSEGV\n"
      "some chatter of SDCC\n");
  // Nine: "compilation terminated.", "In file included from" and the last chatter line give no
  // message, and the two indented continuation lines join the "error 47" message.
  ASSERT_EQ(m.size(), 9u);
  EXPECT_EQ(m[0].File, "/tmp/c51-1/main.c");
  EXPECT_EQ(m[0].Line, 12);
  EXPECT_TRUE(m[0].Error);
  EXPECT_EQ(m[0].Number, 20);
  EXPECT_EQ(m[0].Text, "Undefined identifier 'x'");
  EXPECT_EQ(m[1].Line, 13);
  // The "token -> ... ; column" form becomes "syntax error near" the token, and the column is
  // dropped.
  EXPECT_EQ(m[1].Text, "syntax error near 'while'");
  EXPECT_EQ(m[2].File, "/tmp/c51-1/inc1/calc.h");
  EXPECT_EQ(m[2].Line, 3);
  EXPECT_TRUE(m[2].Error);
  // The column 21 is not taken as the line, and the "fatal error:" prefix leaves the text.
  EXPECT_EQ(m[2].Text, "nothere.h: No such file or directory");
  EXPECT_TRUE(m[3].Error);
  EXPECT_EQ(m[3].Text, "#error boom");
  EXPECT_FALSE(m[4].Error);
  // Trailing spaces are trimmed, and each continuation line is trimmed and appended after "; ".
  EXPECT_EQ(
      m[5].Text,
      "indirections to different types assignment; from type 'const-float literal'; to type 'int generic* fixed'");
  EXPECT_FALSE(m[6].Error);
  EXPECT_EQ(m[6].Number, 85);
  // "at 1:" names no file, yet the warning number is still read.
  EXPECT_EQ(m[7].File, "");
  EXPECT_EQ(m[7].Number, 117);
  EXPECT_TRUE(m[8].Error);  // a crash of SDCC is an error of the compile
}

// Empty input and input of blank lines, with LF or CRLF, give no message.
TEST(SdccMessages, NothingToSay) {
  EXPECT_TRUE(ParseSdccMessages("").empty());
  EXPECT_TRUE(ParseSdccMessages("\n\n\r\n").empty());
}

}  // namespace
}  // namespace wb51::c51
