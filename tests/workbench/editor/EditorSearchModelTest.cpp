// The editor's find next, go to line and caret text.
#include <gtest/gtest.h>

#include "editor/EditorSearchModel.h"

using namespace wb51;

// The cases pin down FindForward's rules. A match is sought at or after From and never wraps. A
// From past the end, or an empty pattern, gives nullopt. Without the second option letters fold,
// so "MOV" first hits the lowercase "mov" at 6; with it the first hit is the "MOV" at 22.
TEST(EditorSearch, FindForward) {
  // Positions:        0    5         15     22        33 35    43
  const std::u16string text = u"LOOP: mov a,#1\nloop2: MOV A,R0 ; 循环mov\nJMP LOOP";
  // At is the index FindForward must return, or nullopt where nothing may be found; the first
  // option field is the whole-word switch and the second the match-case switch.
  struct TCase {
    const char* Name;
    const char16_t* Pattern;
    size_t From;
    TFindOptions Options;
    std::optional<size_t> At;
  };
  // Whole word from 1 skips the "loop" at 15 because "2" follows it, and finds the LOOP at 43.
  // From 34 the "mov" at 35 fails whole word because the preceding Chinese character counts as a
  // word character. Without whole word it is found at 35.
  const TCase cases[] = {
      {"letters match regardless of case", u"MOV", 0, {}, 6},
      {"match case", u"MOV", 0, {false, true}, 22},
      {"from behind the first one", u"MOV", 7, {}, 22},
      {"whole word before a colon", u"loop", 0, {true, false}, 0},
      {"loop2 is no whole word loop", u"loop", 1, {true, false}, 43},
      {"Chinese text", u"循环", 0, {}, 33},
      {"a Chinese character joins the word", u"mov", 34, {true, false}, std::nullopt},
      {"not whole word", u"mov", 34, {}, 35},
      {"no wrap to the start", u"LOOP", 44, {}, std::nullopt},
      {"from beyond the end", u"LOOP", 99, {}, std::nullopt},
      {"empty pattern", u"", 0, {}, std::nullopt},
      {"blanks and punctuation", u"R0 ;", 0, {}, 28},
      {"full-width letters fold too", u"ａｂ", 0, {}, std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(FindForward(text, c.From, c.Pattern, c.Options), c.At) << c.Name;
  // Full-width letters fold as well: "ａｂ" finds "ＡＢ" at 2, but not once match case is on.
  EXPECT_EQ(FindForward(u"x ＡＢ", 0, u"ａｂ", {}), 2u);
  EXPECT_EQ(FindForward(u"x ＡＢ", 0, u"ａｂ", {false, true}), std::nullopt);
}

// FindNextStart gives the end of the selection, start plus length, wherever the caret is; with
// nothing selected it is the caret itself.
TEST(EditorSearch, FindNextStartsBehindTheSelection) {
  EXPECT_EQ(FindNextStart(10, 3, 13), 13u);
  EXPECT_EQ(FindNextStart(10, 3, 10), 13u);  // selected backwards: the caret at its start
  EXPECT_EQ(FindNextStart(0, 0, 7), 7u);
  // Finding again after a find continues behind it; at the last occurrence
  // there is nothing more.
  const std::u16string text = u"NOP NOP";
  std::optional<size_t> first = FindForward(text, FindNextStart(0, 0, 0), u"NOP", {});
  ASSERT_EQ(first, 0u);
  // Each search restarts behind the previous match, 0 + 3; the next search from 4 + 3 = 7, the
  // text's end, finds nothing.
  std::optional<size_t> second = FindForward(text, FindNextStart(*first, 3, *first + 3), u"NOP", {});
  ASSERT_EQ(second, 4u);
  EXPECT_EQ(FindForward(text, FindNextStart(*second, 3, *second + 3), u"NOP", {}), std::nullopt);
}

TEST(EditorSearch, LineRanges) {
  const std::u16string text = u"first\n\nthird line\nlast";
  struct TCase {
    int Index;
    TLineRange Range;
  };
  const TCase cases[] = {
      {0, {0, 5, 0}},   {1, {6, 0, 1}},  {2, {7, 10, 2}},
      {3, {18, 4, 3}},  {4, {18, 4, 3}},  // beyond the last line: the last line
      {99, {18, 4, 3}}, {-5, {0, 5, 0}},
  };
  for (const TCase& c : cases) EXPECT_EQ(LineRange(text, c.Index), c.Range) << c.Index;
  // Empty text still has one empty line, and a trailing line feed opens a further empty line at 2.
  EXPECT_EQ(LineRange(u"", 3), (TLineRange{0, 0, 0}));
  EXPECT_EQ(LineRange(u"a\n", 1), (TLineRange{2, 0, 1}));
  EXPECT_EQ(LineCount(text), 4);
  EXPECT_EQ(LineCount(u""), 1);
}

// Line and column are padded to three characters, and longer numbers are not cut.
TEST(EditorSearch, CaretText) {
  EXPECT_EQ(CaretStatusText(1, 1), "行:  1，列:  1");
  EXPECT_EQ(CaretStatusText(123, 4567), "行:123，列:4567");
}
