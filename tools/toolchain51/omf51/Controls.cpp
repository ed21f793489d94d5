/*
 * Splits a command-line text into controls: each blank-separated word, with an optional
 * parenthesized argument, becomes one TControl holding its upper-cased name, trimmed argument and
 * written form. Trim strips blanks at both ends for ParseControls, and JoinArgs rebuilds such a
 * text from argv.
 */
#include "omf51/Controls.h"

#include "omf51/FileLookup.h"

namespace wb51::omf51 {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::vector<TControl> ParseControls(std::string_view text) {
  std::vector<TControl> controls;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    const size_t start = i;
    while (i < n && !IsBlank(text[i]) && text[i] != '(') ++i;
    TControl c;
    c.Name = Upper(text.substr(start, i - start));
    // Blanks between the word and its parenthesis belong to the control.
    size_t j = i;
    while (j < n && IsBlank(text[j])) ++j;
    if (j < n && text[j] == '(') {
      // Counting depth keeps nested parentheses in the argument: for "PR(A(B))" the loop stops at
      // the second ')', giving Arg "A(B)".
      int depth = 0;
      size_t k = j;
      for (; k < n; ++k) {
        if (text[k] == '(') ++depth;
        if (text[k] == ')' && --depth == 0) break;
      }
      c.HasArg = true;
      c.Arg = Trim(text.substr(j + 1, (k < n ? k : n) - j - 1));
      // An unclosed parenthesis leaves k at n, so the argument runs to the end and scanning stops.
      i = k < n ? k + 1 : n;
    }
    c.Text = Trim(text.substr(start, i - start));
    // A leading "(X)" gives an empty Name but is still kept because HasArg is set.
    if (!c.Name.empty() || c.HasArg) controls.push_back(std::move(c));
  }
  return controls;
}

std::string JoinArgs(int argc, char** argv, int first) {
  std::string text;
  for (int i = first; i < argc; ++i) {
    if (!text.empty()) text.push_back(' ');
    text += argv[i];
  }
  return text;
}

}  // namespace wb51::omf51
