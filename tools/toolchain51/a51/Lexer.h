#pragma once
// Tokens of one assembler source line: names, numbers in every ASM-51 form,
// quoted strings and the punctuation of operands and expressions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "a51/AsmError.h"

namespace wb51::a51 {

enum class TTok : uint8_t { End, Name, Number, String, Punct };

struct TToken {
  TTok Kind = TTok::End;
  std::string Text;   // a name as written; a string's characters; a punctuation sign
  std::string Upper;  // a name upper-cased
  int32_t Value = 0;  // a number's value
  size_t Pos = 0;     // column (0-based) in the line
};

// Splits the text (the line without its comment) into tokens; the list ends
// with an End token. Throws TAsmError for a bad number, an unclosed string or
// a character that belongs to no token.
std::vector<TToken> Tokenize(std::string_view text);

// The line without its comment (";" outside quotes and everything after it).
std::string_view StripComment(std::string_view line);

bool IsNameStart(char c);
bool IsNameChar(char c);

}  // namespace wb51::a51
