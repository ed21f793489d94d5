#pragma once
// The classic command-line form of the tools: words such as "DB", "RB(0)",
// "PR(SORT.LST)" or "RAMSIZE(256)", separated by blanks, letter case
// ignored in the word, the argument in parentheses kept as written.
#include <string>
#include <string_view>
#include <vector>

namespace wb51::omf51 {

struct TControl {
  std::string Name;  // upper-cased word
  std::string Arg;   // text between the parentheses, blanks around it removed
  bool HasArg = false;
  std::string Text;  // the control as written
};

// The controls of a text; a word with an unclosed parenthesis takes the
// rest of the text as its argument.
std::vector<TControl> ParseControls(std::string_view text);

// The arguments from first on, joined with single blanks.
std::string JoinArgs(int argc, char** argv, int first);

// Trims blanks and tabs at both ends.
std::string Trim(std::string_view s);

}  // namespace wb51::omf51
