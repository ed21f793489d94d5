#pragma once
// The editor's search, go-to-line and caret texts, on the text as the edit
// control holds it: UTF-16 code units with '\n' between lines, so that
// every position here is a position of the control's cursor.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wb51 {

struct TFindOptions {
  bool WholeWord = false;
  bool MatchCase = false;
};

// The first occurrence of pattern at or after from, searching forward to
// the end of the text without wrapping around. Without MatchCase, letters
// match regardless of case (A-Z, and the full-width forms A-Z). With
// WholeWord, an occurrence counts only when neither neighbour is a word
// character (a letter, digit or underscore; characters beyond ASCII other
// than blanks and punctuation count as letters). nullopt when there is none
// or the pattern is empty.
std::optional<size_t> FindForward(std::u16string_view text, size_t from, std::u16string_view pattern,
                                  const TFindOptions& options);

// Where the search of "find next" starts: behind the selection when there
// is one, else at the caret.
inline size_t FindNextStart(size_t selectionStart, size_t selectionLength, size_t caret) {
  return selectionLength > 0 ? selectionStart + selectionLength : caret;
}

// A line of the text: its first position and its length without the line
// break.
struct TLineRange {
  size_t Start = 0;
  size_t Length = 0;
  int Index = 0;  // the line actually chosen
  bool operator==(const TLineRange&) const = default;
};

// The line with the given 0-based index. An index beyond the last line
// gives the last line, a negative one the first.
TLineRange LineRange(std::u16string_view text, int index);

// Number of lines (an empty text has one).
int LineCount(std::u16string_view text);

// The caret position for the status bar: "行:%3d，列:%3d", line and column
// counted from 1.
std::string CaretStatusText(int line, int column);

}  // namespace wb51
