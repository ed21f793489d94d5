/*
 * Searches, finds lines and builds caret texts on UTF-16 code units. FindForward tries each start
 * position from `from` onward with MatchesAt, and with WholeWord it also rejects a hit whose
 * neighbours pass IsWordChar. LineRange and LineCount split only on '\n'.
 */
#include "editor/EditorSearchModel.h"

#include <cstdio>

namespace wb51 {

namespace {

// Only ASCII and full-width Latin lowercase are folded to uppercase; every other character,
// accented letters included, must match exactly.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0xFF41 + 0xFF21);  // full-width a-z
  return c;
}

bool IsWordChar(char16_t c) {
  if (c == u'_') return true;
  if (c < 0x80) return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  // Beyond ASCII: blanks and the CJK and general punctuation blocks
  // separate words; everything else (Chinese characters included) is part
  // of one.
  if (c == 0x00A0 || c == 0x3000) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;  // general punctuation
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK symbols and punctuation
  if (c >= 0xFF00 && c <= 0xFF0F) return false;  // full-width punctuation
  if (c >= 0xFF1A && c <= 0xFF20) return false;
  if (c >= 0xFF3B && c <= 0xFF40) return false;
  if (c >= 0xFF5B && c <= 0xFF65) return false;
  return true;
}

// The caller keeps at + pattern.size() within text; FindForward's loop condition guarantees this.
bool MatchesAt(std::u16string_view text, size_t at, std::u16string_view pattern, bool matchCase) {
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char16_t a = text[at + k], b = pattern[k];
    if (matchCase ? a != b : FoldCase(a) != FoldCase(b)) return false;
  }
  return true;
}

}  // namespace

std::optional<size_t> FindForward(std::u16string_view text, size_t from, std::u16string_view pattern,
                                  const TFindOptions& options) {
  // An empty pattern gives nullopt rather than matching at `from`.
  if (pattern.empty() || pattern.size() > text.size()) return std::nullopt;
  // A `from` beyond the last possible start skips the loop and gives nullopt.
  for (size_t at = from; at + pattern.size() <= text.size(); ++at) {
    if (!MatchesAt(text, at, pattern, options.MatchCase)) continue;
    if (options.WholeWord) {
      // The text's edges count as non-word neighbours, so "R1" is a whole word at the very start
      // of the text.
      const bool before = at > 0 && IsWordChar(text[at - 1]);
      const size_t end = at + pattern.size();
      const bool after = end < text.size() && IsWordChar(text[end]);
      if (before || after) continue;
    }
    return at;
  }
  return std::nullopt;
}

// One more than the number of '\n': "a\nb\n" has 3 lines, and the last one is empty.
int LineCount(std::u16string_view text) {
  int lines = 1;
  for (char16_t c : text)
    if (c == u'\n') ++lines;
  return lines;
}

TLineRange LineRange(std::u16string_view text, int index) {
  TLineRange range;
  if (index < 0) index = 0;
  size_t start = 0;
  int line = 0;
  while (line < index) {
    const size_t br = text.find(u'\n', start);
    if (br == std::u16string_view::npos) break;  // beyond the last line: stay on it
    start = br + 1;
    ++line;
  }
  size_t end = text.find(u'\n', start);
  if (end == std::u16string_view::npos) end = text.size();
  range.Start = start;
  range.Length = end - start;
  range.Index = line;
  return range;
}

// %3d pads to three places; wider numbers print in full.
std::string CaretStatusText(int line, int column) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "行:%3d，列:%3d", line, column);
  return buffer;
}

}  // namespace wb51
