#include "CDialect.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace wb51::c51 {

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Line is where the token starts; for a directive or asm block that is the line of its '#'. Open
// is set only on String tokens that hit a line end or the end of text before their closing quote.
struct TToken {
  enum TKind { Space, Comment, Ident, Number, String, Punct, Directive, AsmBlock } Kind = Space;
  std::string Text;
  int Line = 1;       // line of the token's first character
  bool Open = false;  // a string or character constant without its closing quote
  bool Significant() const { return Kind != Space && Kind != Comment; }
};

int CountNewlines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// Splits C text into tokens whose texts, joined, give the text back.
// A preprocessor directive (with its continuation lines) is one token
// without its final line end; so is a #pragma asm ... #pragma endasm block.
class TTokenizer {
 public:
  // Keeps a reference to text, so the string must outlive every call to Run.
  explicit TTokenizer(const std::string& text) : s_(text) {}

  std::vector<TToken> Run(bool directivesAllowed) {
    std::vector<TToken> out;
    // A '#' starts a directive only while lineStart holds, that is, at the start of the text or
    // when only blanks precede it on its line; any other token clears it.
    bool lineStart = true;
    while (i_ < s_.size()) {
      size_t start = i_;
      int line = line_;
      char c = s_[i_];
      TToken::TKind kind;
      // A whole run of blanks and line ends becomes one Space token, and each line end in it
      // advances line_.
      if (c == '\n' || c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\f' ||
                                  s_[i_] == '\v' || s_[i_] == '\n')) {
          if (s_[i_] == '\n') {
            ++line_;
            lineStart = true;
          }
          ++i_;
        }
        out.push_back({TToken::Space, s_.substr(start, i_ - start), line});
        continue;
      }
      // directivesAllowed is false when a directive's own body is tokenized again, so a '#' there
      // is plain punctuation.
      if (c == '#' && lineStart && directivesAllowed) {
        ReadDirective();
        kind = TToken::Directive;
        std::string text = s_.substr(start, i_ - start);
        if (IsPragma(text, "asm")) {
          ReadAsmBlock();
          kind = TToken::AsmBlock;
          text = s_.substr(start, i_ - start);
        }
        out.push_back({kind, text, line});
        continue;
      }
      lineStart = false;
      bool open = false;
      // An unterminated block comment runs to the end of the text.
      if (c == '/' && Peek(1) == '*') {
        size_t end = s_.find("*/", i_ + 2);
        i_ = end == std::string::npos ? s_.size() : end + 2;
        kind = TToken::Comment;
      } else if (c == '/' && Peek(1) == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        kind = TToken::Comment;
      } else if (c == '"' || c == '\'') {
        // A backslash skips the next character, so \" or \' does not close the constant; a line
        // end stops it and leaves it Open.
        ++i_;
        while (i_ < s_.size() && s_[i_] != c && s_[i_] != '\n') {
          if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
          ++i_;
        }
        open = !(i_ < s_.size() && s_[i_] == c);
        if (!open) ++i_;
        kind = TToken::String;
      } else if (IsIdentStart(c)) {
        while (i_ < s_.size() && IsIdentChar(s_[i_])) ++i_;
        kind = TToken::Ident;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
        // Reads a preprocessing number: identifier characters, dots, and a sign right after e, E,
        // p or P, so 1.5e-3 and 0x1p+4 are each one token.
        ++i_;
        while (i_ < s_.size()) {
          char d = s_[i_];
          if ((d == '+' || d == '-') &&
              (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E' || s_[i_ - 1] == 'p' || s_[i_ - 1] == 'P')) {
            ++i_;
          } else if (IsIdentChar(d) || d == '.') {
            ++i_;
          } else {
            break;
          }
        }
        kind = TToken::Number;
      } else {
        // Any other character is a one-character Punct token, so -> or == come out as two tokens.
        ++i_;
        kind = TToken::Punct;
      }
      std::string text = s_.substr(start, i_ - start);
      // Block comments can span lines, so line_ is advanced by the newlines inside the token's
      // text.
      line_ += CountNewlines(text);
      out.push_back({kind, std::move(text), line, open});
    }
    return out;
  }

  // "#  pragma  word ..." (any case of word).
  static bool IsPragma(const std::string& directive, const char* word) {
    std::string name, arg;
    SplitDirective(directive, name, arg);
    if (name != "pragma") return false;
    size_t k = 0;
    while (k < arg.size() && IsIdentChar(arg[k])) ++k;
    std::string first = arg.substr(0, k);
    for (char& ch : first) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return first == word;
  }

  // The directive's name and the rest (leading blanks removed).
  static void SplitDirective(const std::string& directive, std::string& name, std::string& rest) {
    size_t k = directive.find('#') + 1;
    while (k < directive.size() && (directive[k] == ' ' || directive[k] == '\t')) ++k;
    size_t b = k;
    while (k < directive.size() && IsIdentChar(directive[k])) ++k;
    name = directive.substr(b, k - b);
    while (k < directive.size() && (directive[k] == ' ' || directive[k] == '\t')) ++k;
    rest = directive.substr(k);
  }

 private:
  // Returns '\0' past the end, so lookahead near the end of the text needs no bounds check.
  char Peek(size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  // Up to the line end that is not escaped by a backslash; the line end
  // itself is left for the next token.
  void ReadDirective() {
    while (i_ < s_.size()) {
      if (s_[i_] == '\\' && Peek(1) == '\n') {
        i_ += 2;
        ++line_;
      } else if (s_[i_] == '\\' && Peek(1) == '\r' && Peek(2) == '\n') {
        i_ += 3;
        ++line_;
      } else if (s_[i_] == '\n') {
        return;
      } else if (s_[i_] == '/' && Peek(1) == '*') {
        size_t end = s_.find("*/", i_ + 2);
        size_t stop = end == std::string::npos ? s_.size() : end + 2;
        line_ += CountNewlines(s_.substr(i_, stop - i_));
        i_ = stop;
      } else {
        ++i_;
      }
    }
  }

  // After "#pragma asm": every line up to and including "#pragma endasm"
  // (or the end of the text).
  void ReadAsmBlock() {
    // Each pass reads the line after i_, counts it, and leaves i_ on that line's end; the endasm
    // line is included but its line end is not. Without endasm the block runs to the end of the
    // text, and the lineBegin check stops once i_ reaches the end.
    while (i_ < s_.size()) {
      // i_ stands at the line end of the previous line.
      size_t lineBegin = i_ + 1;
      if (lineBegin > s_.size()) break;
      size_t lineEnd = s_.find('\n', lineBegin);
      if (lineEnd == std::string::npos) lineEnd = s_.size();
      std::string line = s_.substr(lineBegin, lineEnd - lineBegin);
      size_t k = line.find_first_not_of(" \t");
      i_ = lineEnd;
      ++line_;
      if (k != std::string::npos && line[k] == '#' && IsPragma(line.substr(k), "endasm")) return;
    }
  }

  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
};

// Keywords of the dialect that become SDCC's spelling.
const std::map<std::string, std::string>& KeywordMap() {
  // Model keywords and alien map to an empty text and are removed; bdata becomes __data.
  static const std::map<std::string, std::string> map{
      {"bit", "__bit"},     {"data", "__data"}, {"idata", "__idata"}, {"xdata", "__xdata"},
      {"pdata", "__pdata"}, {"code", "__code"}, {"bdata", "__data"},  {"reentrant", "__reentrant"},
      {"small", ""},        {"compact", ""},    {"large", ""},        {"alien", ""},
  };
  return map;
}

// SDCC's own pragmas, passed on unchanged; every other pragma (those of
// the dialect: SMALL, OT(n), DEBUG, CODE, SRC, ...) is dropped.
bool IsSdccPragma(const std::string& word) {
  // Matched case-sensitively against the word as written, so an upper-case spelling of one of
  // these is dropped too.
  static const std::set<std::string> words{
      "save",
      "restore",
      "nooverlay",
      "less_pedantic",
      "disable_warning",
      "callee_saves",
      "nogcse",
      "noinduction",
      "noloopreverse",
      "stackauto",
      "opt_code_speed",
      "opt_code_size",
      "opt_code_balanced",
      "std_sdcc89",
      "std_c89",
      "std_sdcc99",
      "std_c99",
      "codeseg",
      "constseg",
      "preproc_asm",
      "sdcc_hash",
      "exclude",
      "noiv",
      "nojtbound",
      "once",
  };
  return words.count(word) != 0;
}

// Each byte becomes two upper-case hex digits after a leading 0x, so a tab (9) gives 09 and the
// result holds only 0x and hex digits.
std::string HexEncode(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "0x";
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Works over sig_, the indexes of significant tokens, so blanks and comments between words are
// invisible to the patterns. A rewrite puts the new text into the leading token and clears the
// texts of the others; Space tokens stay, so line ends survive. Each handler returns the index of
// the last token it used, and Run's ++n resumes after it.
class TStatementRewriter {
 public:
  TStatementRewriter(std::vector<TToken>& tokens, TDialectTranslator& owner, const std::string& file,
                     std::vector<TDiagnostic>& diags)
      : t_(tokens), owner_(owner), file_(file), diags_(diags) {
    for (size_t k = 0; k < t_.size(); ++k)
      if (t_[k].Significant()) sig_.push_back(k);
  }

  void Run() {
    for (size_t n = 0; n < sig_.size(); ++n) {
      TToken& tok = At(n);
      if (tok.Kind != TToken::Ident) continue;
      const std::string word = tok.Text;
      if (word == "sfr" || word == "sfr16") {
        n = Sfr(n, word == "sfr16");
      } else if (word == "sbit") {
        n = Sbit(n);
      } else if (word == "_at_") {
        n = At_(n);
      } else if (word == "interrupt" || word == "using") {
        n = FunctionAttribute(n, word);
      } else if (auto it = KeywordMap().find(word); it != KeywordMap().end()) {
        // small, compact and large are rewritten only after a function declarator; elsewhere, for
        // instance as a variable name, they are left alone.
        if ((word == "small" || word == "compact" || word == "large") && !AfterDeclarator(n)) continue;
        if (word == "compact" || word == "large")
          Warn(tok.Line, 10, "memory model '" + word + "' of a function ignored: the small model is used");
        if (word == "bdata") Warn(tok.Line, 11, "'bdata' placed as 'data': bits of bdata variables are not supported");
        tok.Text = it->second;
      }
    }
  }

 private:
  TToken& At(size_t n) { return t_[sig_[n]]; }
  bool Is(size_t n, const char* text) { return n < sig_.size() && At(n).Text == text; }

  void Warn(int line, int number, std::string text) { diags_.push_back({false, number, file_, line, std::move(text)}); }
  void Error(int line, int number, std::string text) { diags_.push_back({true, number, file_, line, std::move(text)}); }

  // The index of the ';' ending the statement that starts at n, or npos.
  size_t FindSemicolon(size_t n) {
    for (size_t k = n; k < sig_.size(); ++k) {
      const std::string& x = At(k).Text;
      if (x == ";") return k;
      if (x == "{" || x == "}") return std::string::npos;
    }
    return std::string::npos;
  }

  std::string JoinText(size_t from, size_t to) {  // significant tokens [from, to)
    std::string out;
    for (size_t k = from; k < to; ++k) {
      if (!out.empty()) out.push_back(' ');
      out += At(k).Text;
    }
    return out;
  }

  void Blank(size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) At(k).Text.clear();
  }

  // A constant expression given as tokens: an integer literal, an sfr or
  // macro name, or one of those "^ n" (only for sbit).
  std::optional<uint32_t> Value(size_t from, size_t to) {
    if (to == from + 1) {
      const std::string& x = At(from).Text;
      if (auto v = ParseCInteger(x)) return v;
      if (auto m = owner_.Macros.find(x); m != owner_.Macros.end()) return ParseCInteger(m->second);
    }
    if (to == from + 3 && At(from).Text == "(" && At(from + 2).Text == ")") return Value(from + 1, from + 2);
    return std::nullopt;
  }

  // sfr NAME = EXPR ;   sfr16 NAME = EXPR ;
  size_t Sfr(size_t n, bool wide) {
    // The form needs at least NAME, '=' and one value token before ';', hence semi >= n + 4.
    size_t semi = FindSemicolon(n);
    if (semi == std::string::npos || semi < n + 4 || At(n + 1).Kind != TToken::Ident || !Is(n + 2, "=")) {
      Error(At(n).Line, 100, std::string("malformed ") + (wide ? "sfr16" : "sfr") + " declaration");
      return n;
    }
    const std::string name = At(n + 1).Text;
    std::optional<uint32_t> value = Value(n + 3, semi);
    std::string address;
    if (value) {
      // An address outside 80H-FFH is reported, but the declaration is still written with it.
      if (*value < 0x80 || *value > 0xFF) Error(At(n).Line, 101, "sfr address out of range 80H-FFH: " + name);
      char buf[16];
      // sfr16 puts the low byte at the given address and the high byte at the next one: 0x8A gives
      // (0x8B << 8 | 0x8A) = 0x8B8A, written as "0x8B8A".
      uint32_t a = wide ? ((*value + 1) << 8 | *value) & 0xFFFF : *value;
      std::snprintf(buf, sizeof buf, "0x%.*X", wide ? 4 : 2, a);
      address = buf;
      // Only byte sfrs with constant addresses are remembered, so only those can serve as an sbit
      // base by name.
      if (!wide) owner_.Sfrs[name] = *value;
    } else {
      // A non-constant address is passed to SDCC as an expression; for sfr16 it is rebuilt as
      // (e+1)*256+e.
      std::string e = "(" + JoinText(n + 3, semi) + ")";
      address = wide ? "((" + e + "+1)*256+" + e + ")" : e;
    }
    At(n).Text = std::string(wide ? "__sfr16" : "__sfr") + " __at(" + address + ")";
    Blank(n + 2, semi);
    return semi;
  }

  // sbit NAME = BASE ^ BIT ;   sbit NAME = ADDRESS ;
  size_t Sbit(size_t n) {
    // Example: after "sfr P1 = 0x90;", "sbit P1_3 = P1 ^ 3;" becomes "__sbit __at(0x93) P1_3;".
    // The last '^' in the statement is the one used.
    size_t semi = FindSemicolon(n);
    if (semi == std::string::npos || semi < n + 4 || At(n + 1).Kind != TToken::Ident || !Is(n + 2, "=")) {
      Error(At(n).Line, 102, "malformed sbit declaration");
      return n;
    }
    const std::string name = At(n + 1).Text;
    size_t caret = std::string::npos;
    for (size_t k = n + 3; k < semi; ++k)
      if (At(k).Text == "^") caret = k;
    std::optional<uint32_t> address;
    if (caret == std::string::npos) {
      address = Value(n + 3, semi);
    } else {
      std::optional<uint32_t> bitNo = Value(caret + 1, semi);
      std::optional<uint32_t> base;
      // A single base name is resolved through one macro level, then the sfr table, then as an
      // integer literal; if all fail, the whole declaration including ';' is removed.
      if (caret == n + 4 && At(n + 3).Kind == TToken::Ident) {
        std::string baseName = At(n + 3).Text;
        if (auto m = owner_.Macros.find(baseName); m != owner_.Macros.end()) baseName = m->second;
        if (auto s = owner_.Sfrs.find(baseName); s != owner_.Sfrs.end()) base = s->second;
        if (!base) base = ParseCInteger(baseName);
        if (!base) {
          Error(At(n).Line, 103, "sbit " + name + ": '" + At(n + 3).Text + "' is not an sfr declared before");
          Blank(n, semi + 1);
          return semi;
        }
      } else {
        base = Value(n + 3, caret);
      }
      if (base && bitNo && *bitNo <= 7) {
        // An sfr base that is not a multiple of 8 is reported, yet the address is still computed.
        if (*base >= 0x80) {
          if ((*base & 7) != 0) Error(At(n).Line, 104, "sbit " + name + ": the sfr is not bit-addressable");
          address = *base + *bitNo;
        } else if (*base >= 0x20 && *base <= 0x2F) {
          // A base in the bit-addressable RAM 20H-2FH maps to bit addresses: 0x24 ^ 5 gives (0x24
          // - 0x20) * 8 + 5 = 0x25.
          address = (*base - 0x20) * 8 + *bitNo;
        }
      }
    }
    // A bit number above 7, a base outside both ranges, or a sum above 0xFF (0xFF ^ 7) leaves no
    // usable address, and the declaration is removed.
    if (!address || *address > 0xFF) {
      Error(At(n).Line, 105, "sbit " + name + ": bit address is not a constant 00H-FFH");
      Blank(n, semi + 1);
      return semi;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "__sbit __at(0x%.2X)", *address);
    At(n).Text = buf;
    Blank(n + 2, semi);
    return semi;
  }

  // DECLARATION ... NAME _at_ EXPR ;  ->  __at(EXPR) DECLARATION ... NAME ;
  size_t At_(size_t n) {
    size_t end = n + 1;
    int depth = 0;
    // Bracket depth keeps a ',' or '=' inside parentheses or brackets of the address from ending
    // it.
    while (end < sig_.size()) {
      const std::string& x = At(end).Text;
      if (x == "(" || x == "[") ++depth;
      if (x == ")" || x == "]") --depth;
      if (depth == 0 && (x == ";" || x == "," || x == "=")) break;
      ++end;
    }
    if (end == n + 1 || end >= sig_.size()) {
      Error(At(n).Line, 106, "_at_ needs an address");
      return n;
    }
    // Ending on ',' or '=' is reported, but the rewrite is still applied up to that token.
    if (At(end).Text != ";")
      Error(At(n).Line, 107, "_at_ is allowed on a declaration of one variable without initialiser");
    // The declaration begins after the previous ';', '{' or '}'.
    size_t begin = n;
    // Walks back to the start of the declaration, stopping at ';', a brace, a directive, or the
    // first significant token.
    while (begin > 0) {
      const std::string& x = At(begin - 1).Text;
      if (x == ";" || x == "{" || x == "}" || At(begin - 1).Kind == TToken::Directive) break;
      --begin;
    }
    At(begin).Text = "__at(" + JoinText(n + 1, end) + ") " + At(begin).Text;
    Blank(n, end);
    return end;
  }

  // Is token n after a function declarator "( ... )" (possibly after other
  // attributes)?
  bool AfterDeclarator(size_t n) {
    // Walks back over identifiers and numbers (including ones already blanked, which keep their
    // kind) until it meets ')', so in "f(void) interrupt 1 using 2" the using still counts as
    // after the declarator.
    size_t k = n;
    while (k > 0) {
      const TToken& prev = At(k - 1);
      if (prev.Text == ")") return true;
      // Skip earlier attributes: reentrant, small, interrupt n, using n.
      if (prev.Kind == TToken::Ident || prev.Kind == TToken::Number) {
        --k;
        continue;
      }
      return false;
    }
    return false;
  }

  // interrupt N / using N after a function declarator.
  size_t FunctionAttribute(size_t n, const std::string& word) {
    // Outside a function header the word is left untouched.
    if (!AfterDeclarator(n)) return n;
    // The argument runs up to '{', ';' or the next attribute, so "interrupt 1 using 2" becomes
    // "__interrupt(1) __using(2)".
    size_t end = n + 1;
    while (end < sig_.size()) {
      const std::string& x = At(end).Text;
      if (x == "{" || x == ";" || x == "using" || x == "interrupt" || x == "reentrant" || x == "small" ||
          x == "compact" || x == "large" || x == "_priority_" || x == "_task_")
        break;
      ++end;
    }
    if (end == n + 1) {
      Error(At(n).Line, 108, word + " needs a number");
      return n;
    }
    At(n).Text = "__" + word + "(" + JoinText(n + 1, end) + ")";
    Blank(n + 1, end);
    // Returning end - 1 makes Run's ++n land on the attribute or '{' that stopped the scan, so a
    // following using is handled too.
    return end - 1;
  }

  std::vector<TToken>& t_;
  TDialectTranslator& owner_;
  const std::string& file_;
  std::vector<TDiagnostic>& diags_;
  std::vector<size_t> sig_;  // indexes of significant tokens
};

}  // namespace

// Strips any u, U, l or L suffixes, then reads a 0x or 0b prefix, or a leading 0 as octal.
// Examples: "0x90" gives 144, "010" gives 8, "12UL" gives 12. A digit not valid in the base,
// including "0x" alone or 90H, gives nothing, as does any value above 32 bits.
std::optional<uint32_t> ParseCInteger(const std::string& text) {
  std::string s = text;
  while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L')) s.pop_back();
  if (s.empty()) return std::nullopt;
  int base = 10;
  size_t k = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    k = 2;
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
    base = 2;
    k = 2;
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    k = 1;
  }
  uint64_t v = 0;
  for (; k < s.size(); ++k) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
    if (d >= base) return std::nullopt;
    v = v * base + d;
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::string TDialectTranslator::Translate(const std::string& text, const std::string& file,
                                          std::vector<TDiagnostic>& diags) {
  std::vector<TToken> tokens = TTokenizer(text).Run(true);

  for (TToken& tok : tokens) {
    if (tok.Kind == TToken::AsmBlock) {
      // Every line of the block becomes a comment SDCC copies into its
      // assembler text; the line itself is hex-coded so that neither the
      // preprocessor nor SDCC reads it.
      std::string out = "__asm";
      bool closed = false;
      size_t pos = tok.Text.find('\n');
      while (pos != std::string::npos) {
        size_t next = tok.Text.find('\n', pos + 1);
        std::string line = tok.Text.substr(pos + 1, (next == std::string::npos ? tok.Text.size() : next) - pos - 1);
        // A trailing CR is dropped so CR-LF sources encode the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t k = line.find_first_not_of(" \t");
        bool last = k != std::string::npos && line[k] == '#';
        closed = closed || last;
        out += "\n";
        out += last ? std::string("__endasm;") : std::string(UserAsmMarker) + " " + HexEncode(line);
        pos = next;
      }
      if (!closed) diags.push_back({true, 109, file, tok.Line, "#pragma asm without #pragma endasm"});
      tok.Text = out;
      continue;
    }
    if (tok.Kind != TToken::Directive) continue;
    std::string name, rest;
    TTokenizer::SplitDirective(tok.Text, name, rest);
    if (name == "include") {
      size_t open = rest.find_first_of("\"<");
      // Only a target that begins right after "include" with a quote or '<' is handled.
      if (open != 0) continue;  // a macro names the file: left to the preprocessor
      char close = rest[0] == '<' ? '>' : '"';
      size_t end = rest.find(close, 1);
      if (end == std::string::npos) continue;
      std::string target = rest.substr(1, end - 1);
      if (!ResolveInclude) continue;
      // The replacement is always written in quotes, and whatever followed the closing delimiter
      // is kept; when ResolveInclude gives nothing, the directive is unchanged.
      if (auto replacement = ResolveInclude(target, close == '>', tok.Line))
        tok.Text = "#include \"" + *replacement + "\"" + rest.substr(end + 1);
      continue;
    }
    if (name == "pragma") {
      size_t k = 0;
      while (k < rest.size() && IsIdentChar(rest[k])) ++k;
      std::string word = rest.substr(0, k);
      if (!IsSdccPragma(word)) {
        // Dropped, but the line count of a continued line is kept.
        tok.Text = std::string(static_cast<size_t>(CountNewlines(tok.Text)), '\n');
      }
      continue;
    }
    // Other directives: the dialect's keywords inside them (macro bodies)
    // are renamed; one-token object-like macros are remembered for sbit.
    std::vector<TToken> inner = TTokenizer(tok.Text.substr(tok.Text.find('#') + 1)).Run(false);
    std::vector<size_t> sig;
    for (size_t k = 0; k < inner.size(); ++k) {
      if (!inner[k].Significant()) continue;
      sig.push_back(k);
      if (inner[k].Kind == TToken::Ident && sig.size() > 2) {
        auto it = KeywordMap().find(inner[k].Text);
        if (it != KeywordMap().end() && !it->second.empty()) inner[k].Text = it->second;
      }
    }
    // A directive is one token, so the later scan of top-level strings cannot see an open string
    // inside a #define; it is reported here.
    for (const TToken& t : inner)
      if (name == "define" && t.Kind == TToken::String && t.Open && t.Text[0] == '"')
        diags.push_back({true, 110, file, tok.Line, "missing terminating \" character"});
    if (name == "define" && sig.size() >= 2) {
      const std::string& macro = inner[sig[1]].Text;
      // "#define X value" (no parameter list) with one token of value.
      bool functionLike = sig[1] + 1 < inner.size() && inner[sig[1] + 1].Text == "(";
      // Example: "#define P1 0x90" records P1 -> 0x90; a define with an empty body removes any
      // earlier entry.
      if (!functionLike && sig.size() == 3) Macros[macro] = inner[sig[2]].Text;
      if (!functionLike && sig.size() == 2) Macros.erase(macro);
    } else if (name == "undef" && sig.size() >= 2) {
      Macros.erase(inner[sig[1]].Text);
    }
    // Rebuilt as the text up to '#' followed by the possibly renamed inner tokens, so spacing and
    // continuations are kept.
    std::string rebuilt = tok.Text.substr(0, tok.Text.find('#') + 1);
    for (const TToken& t : inner) rebuilt += t.Text;
    tok.Text = rebuilt;
  }

  // SDCC does not come back from a string constant without its closing
  // quote: it is reported here and SDCC is not run.
  for (const TToken& tok : tokens)
    if (tok.Kind == TToken::String && tok.Open && tok.Text[0] == '"')
      diags.push_back({true, 110, file, tok.Line, "missing terminating \" character"});

  // Statements are rewritten only after every directive has been handled, so Value and Sbit see
  // Macros as it stands at the end of the file, not at the statement's place.
  TStatementRewriter(tokens, *this, file, diags).Run();

  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // Cleared tokens add nothing, while the untouched Space tokens keep every line end.
  for (const TToken& tok : tokens) out += tok.Text;
  return out;
}

}  // namespace wb51::c51
