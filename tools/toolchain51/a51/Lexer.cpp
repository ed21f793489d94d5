/*
 * Splits one line into tokens by scanning left to right: blanks are skipped, then the next
 * character decides between a name, a number, a string or punctuation, and each token records its
 * starting column. A number is converted as soon as it is scanned, with its base taken from a
 * trailing letter. Comments must be removed with StripComment first, because Tokenize treats ';'
 * as an illegal character.
 */
#include "a51/Lexer.h"

namespace wb51::a51 {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '?'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\n'; }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = UpperChar(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is larger than any base, so any character that is not a digit fails the d >= base check in
  // NumberValue.
  return 99;
}

// A number as written: digits and letters, the last letter giving the base.
int32_t NumberValue(const std::string& text) {
  std::string s;
  for (char c : text) s.push_back(UpperChar(c));
  int base = 10;
  // Tokenize calls this only on text starting with a digit, so s is not empty here. Examples:
  // "0FFH" gives 255, "1010B" gives 10, and "0ABD" fails because D selects decimal and A is not a
  // decimal digit.
  char last = s.back();
  if (last == 'H') {
    base = 16;
    s.pop_back();
  } else if (last == 'B') {
    base = 2;
    s.pop_back();
  } else if (last == 'O' || last == 'Q') {
    base = 8;
    s.pop_back();
  } else if (last == 'D') {
    base = 10;
    s.pop_back();
  }
  if (s.empty()) throw TAsmError(errBadNumber, "BAD NUMBER: " + text);
  uint32_t value = 0;
  for (char c : s) {
    int d = DigitValue(c);
    if (d >= base) throw TAsmError(errBadNumber, "BAD NUMBER: " + text);
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    // The check runs after each digit, so value never exceeds 0xFFFF going into the next step, and
    // value * 16 + 15 fits in 32 bits.
    if (value > 0xFFFF) throw TAsmError(errBadNumber, "NUMBER TOO LARGE: " + text);
  }
  return static_cast<int32_t>(value);
}

}  // namespace

std::string_view StripComment(std::string_view line) {
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens: same effect
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      // A ';' between quotes is kept, for example in 'A;B'.
      return line.substr(0, i);
    }
  }
  return line;
}

std::vector<TToken> Tokenize(std::string_view text) {
  std::vector<TToken> tokens;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && IsBlank(text[i])) ++i;
    TToken t;
    t.Pos = i;
    // The End token's Pos is the line length, the column just past the last character.
    if (i >= n) {
      tokens.push_back(std::move(t));
      return tokens;
    }
    const char c = text[i];
    if (IsNameStart(c)) {
      size_t start = i;
      while (i < n && IsNameChar(text[i])) ++i;
      t.Kind = TTok::Name;
      t.Text = std::string(text.substr(start, i - start));
      t.Upper = t.Text;
      for (char& u : t.Upper) u = UpperChar(u);
    } else if (IsDigit(c)) {
      size_t start = i;
      while (i < n && IsNameChar(text[i])) ++i;
      t.Kind = TTok::Number;
      t.Text = std::string(text.substr(start, i - start));
      t.Value = NumberValue(t.Text);
    } else if (c == '\'' || c == '"') {
      const char quote = c;
      ++i;
      t.Kind = TTok::String;
      bool closed = false;
      while (i < n) {
        if (text[i] == quote) {
          // A doubled quote inside a string stands for one quote character: 'A''B' gives the text
          // A'B.
          if (i + 1 < n && text[i + 1] == quote) {
            t.Text.push_back(quote);
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        t.Text.push_back(text[i++]);
      }
      if (!closed) throw TAsmError(errBadString, "STRING NOT CLOSED");
    } else {
      t.Kind = TTok::Punct;
      std::string_view two = text.substr(i, 2);
      // The two-character operators are checked first, so "<=" is not split into '<' and '='. At
      // the last character, substr returns just one character, which matches none of them.
      if (two == "<>" || two == "<=" || two == ">=") {
        t.Text = std::string(two);
        i += 2;
      } else if (std::string_view("#@,()+-*/.$=<>:").find(c) != std::string_view::npos) {
        t.Text = std::string(1, c);
        ++i;
      } else {
        // A character that cannot be printed is shown by its decimal code.
        std::string shown = static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F
                                ? std::string(1, c)
                                : "CODE " + std::to_string(static_cast<unsigned char>(c));
        throw TAsmError(errBadCharacter, "ILLEGAL CHARACTER: " + shown);
      }
    }
    tokens.push_back(std::move(t));
  }
}

}  // namespace wb51::a51
