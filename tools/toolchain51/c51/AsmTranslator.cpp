/*
 * Translates SDCC's sdas-style assembler text into A51 source for one module. ParseStatements cuts
 * the text into labels, assignments, directives, instructions and passed-through user assembler
 * lines. Analyse is the first pass: it gathers the defined names, the .globl names, the names with
 * constant values, the register banks and the memory space each name is used in.
 * SeparateNamesByCase renames names that A51 could not tell apart. Emit is the second pass: it
 * maps sdas areas to A51 segments, writes the body, adds the xdata initialisation and the vectors,
 * and Assemble puts the header of segments, PUBLIC and EXTRN in front, keeping CLineOfLine one
 * entry per output line.
 */
#include "AsmTranslator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "CDialect.h"

namespace wb51::c51 {

namespace {

// Each char goes through unsigned char so bytes above 127 do not reach tolower as negative values.
// Upper below does the same.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strips blanks, tabs and CRs from both ends; a line that is all blanks gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A number in the A51 dialect: hexadecimal with the suffix H and a leading
// digit.
std::string A51Number(int64_t v) {
  // A negative value recurses on its magnitude. Values below 10 stay decimal. Others become hex
  // with an H suffix, and a "0" goes in front when the first digit is a letter: 9 → "9", 16 →
  // "10H", 255 → "FFH" → "0FFH".
  if (v < 0) return "-" + A51Number(-v);
  if (v < 10) return std::to_string(v);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llXH", static_cast<unsigned long long>(v));
  std::string s = buf;
  if (!std::isdigit(static_cast<unsigned char>(s[0]))) s = "0" + s;
  return s;
}

// sdas names may contain '.' and '$' as well as letters, digits and '_'.
bool IsSymbolStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$'; }
bool IsSymbolChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$'; }

// A local label of sdas: "00105$" or "name$".
bool IsReusable(const std::string& name) {
  // Holds only when '$' appears once, as the last character, with at least one character before
  // it: "00105$" is local, "$" alone is not, and "a$b$" is not, because its first '$' is not its
  // last.
  return name.size() > 1 && name.back() == '$' && name.find('$') == name.size() - 1;
}

// SDCC's debug labels: names with a '$' that are not local labels.
bool IsDebugName(const std::string& name) { return name.find('$') != std::string::npos && !IsReusable(name); }

// ---------------------------------------------------------------------------
// Expressions of sdas.

struct TExpr {
  // Num carries Value. Sym carries Name and the local-label Scope. Loc is the location counter
  // ".". Unary uses Op and A; Binary uses Op, A and B.
  enum TKind { Num, Sym, Loc, Unary, Binary } Kind = Num;
  int64_t Value = 0;
  std::string Name;  // Sym: the name as written
  int Scope = 0;     // Sym: the local-label scope at the reference
  std::string Op;
  std::unique_ptr<TExpr> A, B;
};

// A recursive-descent parser whose precedence runs from lowest to highest as | ^ & shifts, + -, *
// / %, then the unary operators. Each binary level loops, so operators group to the left: "1-2-3"
// parses as ((1-2)-3). Any failure yields nullptr, and that null passes up through Bin.
class TExprParser {
 public:
  TExprParser(const std::string& text, int scope) : s_(text), scope_(scope) {}

  // Text left over after a whole expression makes the parse fail: "1 2" gives null, not 1.
  std::unique_ptr<TExpr> Parse() {
    auto e = Or();
    Skip();
    if (i_ != s_.size()) return nullptr;
    return e;
  }

 private:
  void Skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  // Matches op literally after skipping blanks, and moves past it only on a match.
  bool Take(const char* op) {
    Skip();
    size_t n = std::char_traits<char>::length(op);
    if (s_.compare(i_, n, op) != 0) return false;
    // "<" is not "<<", ">" is not ">>".
    if (n == 1 && (op[0] == '<' || op[0] == '>') && i_ + 1 < s_.size() && s_[i_ + 1] == op[0]) return false;
    i_ += n;
    return true;
  }
  // A null side, that is a failed sub-parse, makes the whole node null.
  std::unique_ptr<TExpr> Bin(const std::string& op, std::unique_ptr<TExpr> a, std::unique_ptr<TExpr> b) {
    if (!a || !b) return nullptr;
    auto e = std::make_unique<TExpr>();
    e->Kind = TExpr::Binary;
    e->Op = op;
    e->A = std::move(a);
    e->B = std::move(b);
    return e;
  }
  std::unique_ptr<TExpr> Or() {
    auto a = Xor();
    while (a && Take("|")) a = Bin("|", std::move(a), Xor());
    return a;
  }
  std::unique_ptr<TExpr> Xor() {
    auto a = And();
    while (a && Take("^")) a = Bin("^", std::move(a), And());
    return a;
  }
  std::unique_ptr<TExpr> And() {
    auto a = Shift();
    while (a && Take("&")) a = Bin("&", std::move(a), Shift());
    return a;
  }
  std::unique_ptr<TExpr> Shift() {
    auto a = Add();
    for (;;) {
      if (a && Take("<<"))
        a = Bin("<<", std::move(a), Add());
      else if (a && Take(">>"))
        a = Bin(">>", std::move(a), Add());
      else
        return a;
    }
  }
  std::unique_ptr<TExpr> Add() {
    auto a = Mul();
    for (;;) {
      if (a && Take("+"))
        a = Bin("+", std::move(a), Mul());
      else if (a && Take("-"))
        a = Bin("-", std::move(a), Mul());
      else
        return a;
    }
  }
  std::unique_ptr<TExpr> Mul() {
    auto a = UnaryExpr();
    for (;;) {
      if (a && Take("*"))
        a = Bin("*", std::move(a), UnaryExpr());
      else if (a && Take("/"))
        a = Bin("/", std::move(a), UnaryExpr());
      else if (a && Take("%"))
        a = Bin("%", std::move(a), UnaryExpr());
      else
        return a;
    }
  }
  std::unique_ptr<TExpr> UnaryExpr() {
    // In sdas "<" takes the low byte and ">" the high byte. A unary "+" is dropped and its operand
    // returned. The check at Take keeps "<<" from being read as two unary "<".
    for (const char* op : {"<", ">", "-", "+", "~"}) {
      if (Take(op)) {
        auto inner = UnaryExpr();
        if (!inner) return nullptr;
        if (std::string(op) == "+") return inner;
        auto e = std::make_unique<TExpr>();
        e->Kind = TExpr::Unary;
        e->Op = op;
        e->A = std::move(inner);
        return e;
      }
    }
    return Primary();
  }
  std::unique_ptr<TExpr> Primary() {
    Skip();
    if (i_ >= s_.size()) return nullptr;
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      auto e = Or();
      if (!Take(")")) return nullptr;
      return e;
    }
    // The closing quote is optional. The byte taken is the character after the opening quote, read
    // unsigned.
    if (c == '\'') {  // character constant: 'c or 'c'
      if (i_ + 1 >= s_.size()) return nullptr;
      auto e = std::make_unique<TExpr>();
      e->Value = static_cast<unsigned char>(s_[i_ + 1]);
      i_ += 2;
      if (i_ < s_.size() && s_[i_] == '\'') ++i_;
      return e;
    }
    // A word that starts with a digit and ends in '$' is a local label such as "00105$", tied to
    // the current scope. Any other digit word must parse as a C integer (such as 0x1F), or the
    // parse fails.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t b = i_;
      while (i_ < s_.size() && IsSymbolChar(s_[i_])) ++i_;
      std::string word = s_.substr(b, i_ - b);
      auto e = std::make_unique<TExpr>();
      if (word.back() == '$') {
        e->Kind = TExpr::Sym;
        e->Name = word;
        e->Scope = scope_;
        return e;
      }
      std::optional<uint32_t> v = ParseCInteger(word);
      if (!v) return nullptr;
      e->Value = *v;
      return e;
    }
    // A lone "." is the location counter; ".foo" falls through and is a symbol.
    if (c == '.' && (i_ + 1 >= s_.size() || !IsSymbolChar(s_[i_ + 1]))) {
      ++i_;
      auto e = std::make_unique<TExpr>();
      e->Kind = TExpr::Loc;
      return e;
    }
    if (IsSymbolStart(c)) {
      size_t b = i_;
      while (i_ < s_.size() && IsSymbolChar(s_[i_])) ++i_;
      auto e = std::make_unique<TExpr>();
      e->Kind = TExpr::Sym;
      e->Name = s_.substr(b, i_ - b);
      e->Scope = scope_;
      return e;
    }
    return nullptr;
  }

  // Only a reference to the text is held, so the text must outlive the parser; every use here
  // parses at once inside the same statement.
  const std::string& s_;
  int scope_;
  size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Statements.

struct TStmt {
  enum TKind { Label, Assign, Directive, Instr, UserAsm } Kind = Instr;
  int Line = 0;
  std::string Name;  // label or assigned name, directive (".db"), mnemonic (lower case)
  bool Global = false;
  std::string Args;
  int Scope = 0;  // local-label scope
};

// A ';' ends the line only outside double quotes. Inside quotes a backslash skips the next
// character, so an escaped quote does not close the string.
std::string StripComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '\\' && quoted)
      ++i;
    else if (line[i] == ';' && !quoted)
      return line.substr(0, i);
  }
  return line;
}

// An optional "0x" is skipped, then each pair of hex digits becomes one byte: "0x0A0D" gives the
// bytes 0AH, 0DH. A lone trailing digit is ignored, and a character that is not a hex digit counts
// as 0.
std::string DecodeHex(const std::string& hex) {
  std::string out;
  size_t k = hex.rfind("0x", 0) == 0 ? 2 : 0;
  auto val = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : 0;
  };
  for (; k + 1 < hex.size(); k += 2) out.push_back(static_cast<char>(val(hex[k]) * 16 + val(hex[k + 1])));
  return out;
}

// Line numbers are 1-based, counted on '\n'. A line that starts with UserAsmMarker carries
// hex-encoded text, which passes through verbatim. Any number of labels may lead a line before the
// statement that follows them.
std::vector<TStmt> ParseStatements(const std::string& text) {
  std::vector<TStmt> out;
  int lineNo = 0;
  int scope = 0;
  size_t start = 0;
  const std::string marker = UserAsmMarker;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    std::string t = Trim(raw);
    if (t.rfind(marker, 0) == 0) {
      TStmt s;
      s.Kind = TStmt::UserAsm;
      s.Line = lineNo;
      s.Args = DecodeHex(Trim(t.substr(marker.size())));
      out.push_back(std::move(s));
      continue;
    }
    std::string s = Trim(StripComment(raw));
    // Labels: "name:" or "name::", possibly several.
    for (;;) {
      size_t k = 0;
      while (k < s.size() && IsSymbolChar(s[k])) ++k;
      if (k == 0 || k >= s.size() || s[k] != ':') break;
      TStmt label;
      label.Kind = TStmt::Label;
      label.Line = lineNo;
      label.Name = s.substr(0, k);
      label.Global = k + 1 < s.size() && s[k + 1] == ':';
      // Each ordinary label opens a new scope, and the label itself is stored in it. So "00105$"
      // after "_f:" and "00105$" after "_g:" are different names, and MapName keeps them apart as
      // ?L<scope>_00105.
      if (!IsReusable(label.Name)) ++scope;
      label.Scope = scope;
      out.push_back(label);
      s = Trim(s.substr(k + (label.Global ? 2 : 1)));
    }
    if (s.empty()) continue;
    TStmt st;
    st.Line = lineNo;
    st.Scope = scope;
    size_t k = 0;
    while (k < s.size() && s[k] != ' ' && s[k] != '\t' && s[k] != '=') ++k;
    std::string word = s.substr(0, k);
    std::string rest = Trim(s.substr(k));
    if (!rest.empty() && rest[0] == '=') {
      st.Kind = TStmt::Assign;
      st.Name = word;
      st.Global = rest.size() > 1 && rest[1] == '=';
      st.Args = Trim(rest.substr(st.Global ? 2 : 1));
    } else if (!word.empty() && word[0] == '.') {
      st.Kind = TStmt::Directive;
      st.Name = Lower(word);
      st.Args = rest;
    } else {
      st.Kind = TStmt::Instr;
      st.Name = Lower(word);
      st.Args = rest;
    }
    out.push_back(std::move(st));
  }
  return out;
}

// Splits operands at commas outside parentheses and quotes.
std::vector<std::string> SplitOperands(const std::string& args) {
  std::vector<std::string> out;
  int depth = 0;
  bool quoted = false;
  size_t b = 0;
  for (size_t i = 0; i <= args.size(); ++i) {
    if (i < args.size()) {
      char c = args[i];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c != ',' || depth != 0) continue;
    }
    std::string op = Trim(args.substr(b, i - b));
    if (!op.empty() || i < args.size()) out.push_back(op);
    b = i + 1;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Areas.

enum class TSegKind { Code, Data, IData, Bit, XData, PData };

// Segment means a relocatable segment and Absolute a fixed-address one. Drop means the area's
// content is skipped. Home is a segment in which the vector and start-up code is dropped. Kind is
// the memory space.
struct TAreaMap {
  enum TUse { Segment, Absolute, Drop, Home } Use = Segment;
  TSegKind Kind = TSegKind::Code;
  std::string Prefix;  // segment name "?<prefix>?<module>", or a full name when Joined
  bool Joined = false;
};

// The known sdas area names are decided by name alone. Any other area takes its space from its
// flags: "BIT" is checked first, then "PAG", then "XDATA" before "DATA", because "XDATA" contains
// "DATA". An "ABS" flag makes it absolute.
TAreaMap MapArea(const std::string& name, const std::string& flags, bool runtime) {
  const std::string f = Upper(flags);
  auto seg = [](TSegKind k, const char* p) { return TAreaMap{TAreaMap::Segment, k, p, false}; };
  if (name == "CSEG") return seg(TSegKind::Code, "PR");
  if (name == "CONST") return seg(TSegKind::Code, "CO");
  if (name == "XINIT") return seg(TSegKind::Code, "XN");
  // Every GSINIT area joins the one start-up initialisation segment, under that segment's full
  // name.
  if (name.rfind("GSINIT", 0) == 0) return TAreaMap{TAreaMap::Segment, TSegKind::Code, startup::InitSegment, true};
  // When the run-time library itself is translated, HOME is an ordinary segment. Otherwise its
  // vector and start-up labels are dropped.
  if (name == "HOME")
    return runtime ? seg(TSegKind::Code, "HO") : TAreaMap{TAreaMap::Home, TSegKind::Code, "HO", false};
  if (name == "GSFINAL" || name == "SSEG" || name.rfind("REG_BANK_", 0) == 0 || name == "XSTK")
    return TAreaMap{TAreaMap::Drop, TSegKind::Code, "", false};
  if (name == "DSEG") return seg(TSegKind::Data, "DT");
  if (name == "OSEG") return seg(TSegKind::Data, "OV");
  if (name == "ISEG") return seg(TSegKind::IData, "ID");
  if (name == "BSEG") return seg(TSegKind::Bit, "BI");
  if (name == "BIT_BANK") return seg(TSegKind::Data, "BB");
  if (name == "PSEG") return seg(TSegKind::PData, "PD");
  if (name == "XSEG") return seg(TSegKind::XData, "XD");
  if (name == "XISEG") return seg(TSegKind::XData, "XI");
  TSegKind kind = f.find("BIT") != std::string::npos     ? TSegKind::Bit
                  : f.find("PAG") != std::string::npos   ? TSegKind::PData
                  : f.find("XDATA") != std::string::npos ? TSegKind::XData
                  : f.find("DATA") != std::string::npos  ? TSegKind::Data
                                                         : TSegKind::Code;
  if (name == "ISEG" || name == "IABS") kind = name == "IABS" ? TSegKind::Data : TSegKind::IData;
  if (f.find("ABS") != std::string::npos) return TAreaMap{TAreaMap::Absolute, kind, "", false};
  // An area of the program's own (#pragma codeseg ...): a segment named after it.
  std::string prefix;
  // A program's own area name keeps letters and digits, turns any other character into '_' and is
  // cut to 8 characters: "MY-SEG" becomes the segment "?MY_SEG?<module>".
  for (char c : name) prefix.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return seg(kind, prefix.substr(0, 8).c_str());
}

// PData is declared as XDATA; Assemble adds INPAGE for it.
const char* SegKindWord(TSegKind k) {
  switch (k) {
    case TSegKind::Code:
      return "CODE";
    case TSegKind::Data:
      return "DATA";
    case TSegKind::IData:
      return "IDATA";
    case TSegKind::Bit:
      return "BIT";
    case TSegKind::XData:
    case TSegKind::PData:
      return "XDATA";
  }
  return "CODE";
}

// ---------------------------------------------------------------------------

class TTranslator {
 public:
  // The module name keeps only letters, digits and '_', gets an "M" in front when it is empty or
  // starts with a digit, and is cut to 24 characters: "3-wire" → "3wire" → "M3wire".
  explicit TTranslator(const TAsmInput& in) : in_(in) {
    for (char c : in.ModuleName)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') module_.push_back(c);
    if (module_.empty() || std::isdigit(static_cast<unsigned char>(module_[0]))) module_ = "M" + module_;
    module_ = module_.substr(0, 24);
  }

  // The order matters: SeparateNamesByCase reads the sets Analyse fills, and Emit's MapName calls
  // need renamed_ in place. Run moves out_ away, so each translator serves one run.
  TAsmOutput Run(const std::string& text) {
    stmts_ = ParseStatements(text);
    Analyse();
    SeparateNamesByCase();
    Emit();
    return std::move(out_);
  }

 private:
  // --- names ---------------------------------------------------------------

  std::string SegmentName(const TAreaMap& m) const { return m.Joined ? m.Prefix : "?" + m.Prefix + "?" + module_; }

  // A name over 31 characters keeps its first 24 and gets "?" plus 6 hex digits of its hash, which
  // makes exactly 31. The hash keeps names with the same first 24 characters apart.
  static std::string Clip(const std::string& name) {
    if (name.size() <= 31) return name;
    size_t h = std::hash<std::string>{}(name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "?%06zX", h & 0xFFFFFF);
    return name.substr(0, 24) + buf;
  }

  // A name of SDCC's text as A51 writes it.
  std::string MapName(const std::string& name, int scope) const {
    std::string lower = Lower(name);
    if (lower.size() == 3 && lower[0] == 'a' && lower[1] == 'r' && lower[2] >= '0' && lower[2] <= '7')
      return std::string("?AR") + lower[2];
    if (IsReusable(name)) return Clip("?L" + std::to_string(scope) + "_" + name.substr(0, name.size() - 1));
    // A bit of a byte: "acc.7", "_flags.3".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 2 == name.size() && name[dot + 1] >= '0' && name[dot + 1] <= '7')
      return MapName(name.substr(0, dot), scope) + "." + name[dot + 1];
    if (auto r = renamed_.find(name); r != renamed_.end()) return r->second;
    return Clip(Sanitized(name));
  }

  // Keeps letters, digits, '_' and '?'. Every other character, '$' and '.' among them, becomes
  // '_'.
  static std::string Sanitized(const std::string& name) {
    std::string out;
    for (char c : name) out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?' ? c : '_');
    return out;
  }

  // C tells "_b" from "_B" (a variable b and the SFR B of reg51.h), A51
  // does not. Of names that differ only in letter case, the public and
  // external ones keep their spelling (the linker needs it) and the others
  // get a suffix no C name can have; two public ones cannot be kept apart.
  void SeparateNamesByCase() {
    // Groups are keyed by the sanitized upper-case spelling, so "_b" and "_B" meet under "_B".
    // Within a group the names come in std::set order, and the ones not kept are numbered in that
    // order: a public "_b" stays, while an SFR "_B" becomes "_B?1".
    std::map<std::string, std::set<std::string>> groups;
    auto add = [&](const std::string& n) {
      if (n.empty() || IsReusable(n) || IsDebugName(n) || IsRegisterWord(Lower(n)) || IsPredefined(n)) return;
      if (n.find('.') != std::string::npos) return;
      groups[Upper(Sanitized(n))].insert(n);
    };
    for (const std::string& n : defined_) add(n);
    for (const std::string& n : globals_) add(n);
    for (const auto& [n, space] : usage_) add(n);
    for (const auto& [key, names] : groups) {
      if (names.size() < 2) continue;
      std::vector<std::string> kept;
      int k = 0;
      for (const std::string& n : names) {
        const cdb::TSymbol* d = DebugSymbolOf(n);
        const bool sfr = d && (d->Space == 'I' || d->Space == 'J');  // never made public
        if (globals_.count(n) && !sfr) {
          kept.push_back(n);
          continue;
        }
        renamed_[n] = Clip(Sanitized(n) + "?" + std::to_string(++k));
      }
      if (kept.size() > 1)
        out_.Problems.push_back("the public names " + kept[0] + " and " + kept[1] +
                                " differ only in letter case, which the assembler and linker do not tell apart");
    }
  }

  // Register operand words of the 8051, in lower case. Such names are never renamed or made
  // external.
  static bool IsRegisterWord(const std::string& lower) {
    static const std::set<std::string> words{"a",  "ab", "c",  "dptr", "r0", "r1",  "r2", "r3",
                                             "r4", "r5", "r6", "r7",   "pc", "@r0", "@r1"};
    return words.count(lower) != 0;
  }

  // --- expressions ---------------------------------------------------------

  // True when the value depends on the location of a segment or an
  // external (anything but numbers and names set to numbers).
  bool Relocatable(const TExpr* e) const {
    // numbers_ holds only the names the first pass found assigned a constant. Any other symbol
    // counts as relocatable, including one defined nowhere in this text.
    if (!e) return false;
    switch (e->Kind) {
      case TExpr::Num:
        return false;
      case TExpr::Loc:
        return true;
      case TExpr::Sym:
        return numbers_.count(e->Name) == 0;
      default:
        return Relocatable(e->A.get()) || Relocatable(e->B.get());
    }
  }

  // Every symbol written is recorded through Reference, which later decides the externals. Unary
  // "-" and "~" become "(-x)" and "(NOT x)".
  std::string EmitExpr(const TExpr* e) {
    switch (e->Kind) {
      case TExpr::Num:
        return A51Number(e->Value);
      case TExpr::Loc:
        return "$";
      case TExpr::Sym:
        Reference(e->Name);
        return MapName(e->Name, e->Scope);
      case TExpr::Unary:
        if (e->Op == "<") return "LOW(" + EmitExpr(e->A.get()) + ")";
        if (e->Op == ">") return "HIGH(" + EmitExpr(e->A.get()) + ")";
        if (e->Op == "-") return "(-" + EmitExpr(e->A.get()) + ")";
        return "(NOT " + EmitExpr(e->A.get()) + ")";
      case TExpr::Binary: {
        const std::string& op = e->Op;
        // A relocatable value is taken as a 16-bit address. ">> 8" becomes HIGH, a shift by 16 or
        // more becomes 0, and other counts stay SHR. "& 0xFF" becomes LOW.
        if (op == ">>" && e->B->Kind == TExpr::Num && Relocatable(e->A.get())) {
          if (e->B->Value == 8) return "HIGH(" + EmitExpr(e->A.get()) + ")";
          if (e->B->Value >= 16) return "0";
        }
        if (op == "&" && e->B->Kind == TExpr::Num && e->B->Value == 0xFF && Relocatable(e->A.get()))
          return "LOW(" + EmitExpr(e->A.get()) + ")";
        std::string word = op == "%"    ? "MOD"
                           : op == "<<" ? "SHL"
                           : op == ">>" ? "SHR"
                           : op == "&"  ? "AND"
                           : op == "|"  ? "OR"
                           : op == "^"  ? "XOR"
                                        : op;
        // Word operators get blanks around them, symbol operators do not: "(A SHL 2)" but "(A+2)".
        if (word.size() > 1) word = " " + word + " ";
        return "(" + EmitExpr(e->A.get()) + word + EmitExpr(e->B.get()) + ")";
      }
    }
    return "0";
  }

  // An expression operand; byteWide: a one-byte immediate or data byte,
  // which takes the low byte of a relocatable value.
  std::string EmitOperandExpr(const std::string& text, int scope, bool byteWide, int line) {
    std::unique_ptr<TExpr> e = TExprParser(text, scope).Parse();
    if (!e) {
      Problem(line, "expression not understood: " + text);
      return "0";
    }
    std::string s = EmitExpr(e.get());
    bool partSelected = (e->Kind == TExpr::Unary && (e->Op == "<" || e->Op == ">")) || s.rfind("LOW(", 0) == 0 ||
                        s.rfind("HIGH(", 0) == 0;
    if (byteWide && Relocatable(e.get()) && !partSelected) s = "LOW(" + s + ")";
    return s;
  }

  // The names an expression uses, for the first pass.
  void CollectNames(const TExpr* e, std::vector<std::string>& names) const {
    if (!e) return;
    if (e->Kind == TExpr::Sym) names.push_back(e->Name);
    CollectNames(e->A.get(), names);
    CollectNames(e->B.get(), names);
  }

  // Local labels never become externals. A bit suffix is cut off, so "_flags.3" records "_flags".
  void Reference(const std::string& name) {
    if (IsReusable(name)) return;
    std::string base = name;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot + 2 == base.size()) base = base.substr(0, dot);
    referenced_.insert(base);
  }

  void Problem(int line, const std::string& text) {
    out_.Problems.push_back("line " + std::to_string(line) + ": " + text);
  }

  // --- first pass ------------------------------------------------------------

  void Analyse() {
    std::string area = "CSEG";
    bool dropping = false;
    for (const TStmt& s : stmts_) {
      if (s.Kind == TStmt::Directive && s.Name == ".area") {
        std::string name, flags;
        SplitArea(s.Args, name, flags);
        area = name;
        areaFlags_[name] = flags;
        dropping = false;
        // REG_BANK_1 to REG_BANK_3 give USING lines in the header; bank 0 gives none.
        if (name.rfind("REG_BANK_", 0) == 0) {
          int bank = name.back() - '0';
          if (bank >= 1 && bank <= 3) banks_.insert(bank);
        }
        continue;
      }
      const TAreaMap map = MapArea(area, areaFlags_[area], in_.Runtime);
      if (s.Kind == TStmt::Label) {
        // Outside the run-time build, the labels __interrupt_vect and __sdcc_program_startup in
        // HOME start dropped code, and any other label there ends it. EmitVectors writes the
        // needed vectors itself.
        if (map.Use == TAreaMap::Home && !in_.Runtime)
          dropping = s.Name == "__interrupt_vect" || s.Name == "__sdcc_program_startup";
        if (map.Use == TAreaMap::Drop || dropping) continue;
        defined_.insert(s.Name);
        if (s.Name == "_main") out_.DefinesMain = true;
        continue;
      }
      if (s.Kind == TStmt::Assign) {
        if (IsDebugName(s.Name)) continue;
        // A name assigned more than once is written with SET instead of EQU.
        ++assignCount_[s.Name];
        // The value must evaluate with no symbols at all; "." (a label by assignment) never counts
        // as a number.
        if (s.Args != "." && ParseExpressionValue(s.Args)) numbers_.insert(s.Name);
        defined_.insert(s.Name);
        continue;
      }
      if (s.Kind == TStmt::Directive && s.Name == ".globl") {
        for (const std::string& n : SplitOperands(s.Args)) globals_.insert(n);
        continue;
      }
      if (s.Kind == TStmt::Instr && map.Use != TAreaMap::Drop && !dropping) NoteUses(s);
    }
    if (in_.Debug) {
      // main may also be known only from the debug records, as a global function.
      for (const cdb::TSymbol& f : in_.Debug->Functions)
        if (f.Name == "main" && f.Scope == 'G') out_.DefinesMain = true;
    }
  }

  // "CSEG (CODE)" gives the name "CSEG" and the flags "CODE". Without a '(' the whole trimmed text
  // is the name and the flags are empty.
  static void SplitArea(const std::string& args, std::string& name, std::string& flags) {
    size_t paren = args.find('(');
    name = Trim(args.substr(0, paren));
    flags = paren == std::string::npos ? std::string() : args.substr(paren + 1, args.find(')', paren) - paren - 1);
  }

  // Evaluates numbers only: any symbol or "." makes the result empty, and so does a division or
  // MOD by zero. "~" is cut to 16 bits, so "~1" gives 0FFFEH; "<" and ">" take the low and high
  // byte; shift counts are masked to 0..31.
  static std::optional<int64_t> ParseExpressionValue(const std::string& text) {
    std::unique_ptr<TExpr> e = TExprParser(text, 0).Parse();
    if (!e) return std::nullopt;
    std::function<std::optional<int64_t>(const TExpr*)> eval = [&](const TExpr* x) -> std::optional<int64_t> {
      switch (x->Kind) {
        case TExpr::Num:
          return x->Value;
        case TExpr::Unary: {
          auto a = eval(x->A.get());
          if (!a) return std::nullopt;
          if (x->Op == "-") return -*a;
          if (x->Op == "~") return ~*a & 0xFFFF;
          if (x->Op == "<") return *a & 0xFF;
          return (*a >> 8) & 0xFF;
        }
        case TExpr::Binary: {
          auto a = eval(x->A.get()), b = eval(x->B.get());
          if (!a || !b) return std::nullopt;
          const std::string& op = x->Op;
          if (op == "+") return *a + *b;
          if (op == "-") return *a - *b;
          if (op == "*") return *a * *b;
          if (op == "/") return *b ? std::optional<int64_t>(*a / *b) : std::nullopt;
          if (op == "%") return *b ? std::optional<int64_t>(*a % *b) : std::nullopt;
          if (op == "<<") return *a << (*b & 31);
          if (op == ">>") return *a >> (*b & 31);
          if (op == "&") return *a & *b;
          if (op == "|") return *a | *b;
          return *a ^ *b;
        }
        default:
          return std::nullopt;
      }
    };
    return eval(e.get());
  }

  // Records how an instruction uses the names of its operands, to give an
  // external its memory space.
  void NoteUses(const TStmt& s) {
    std::vector<std::string> ops = SplitOperands(s.Args);
    const std::string& m = s.Name;
    auto note = [&](size_t index, char space) {
      if (index >= ops.size()) return;
      std::string op = ops[index];
      // The '#', '/' and '@' prefixes are removed before parsing. An operand that fails to parse
      // gives no names.
      if (!op.empty() && (op[0] == '#' || op[0] == '/' || op[0] == '@')) op = op.substr(1);
      std::unique_ptr<TExpr> e = TExprParser(op, s.Scope).Parse();
      std::vector<std::string> names;
      CollectNames(e.get(), names);
      for (std::string n : names) {
        size_t dot = n.rfind('.');
        if (dot != std::string::npos && dot + 2 == n.size()) {
          n = n.substr(0, dot);
          if (space == 'H') space = 'E';  // "x.3": x is a byte
        }
        if (!usage_.count(n)) usage_[n] = space;
      }
    };
    auto isRegOrAcc = [&](size_t index) {
      return index < ops.size() && (Lower(ops[index]) == "a" || Lower(ops[index]) == "c");
    };
    // setb, clr or cpl on A or C records nothing; any other operand is a bit.
    if (m == "setb" || m == "clr" || m == "cpl") {
      if (!isRegOrAcc(0)) note(0, 'H');
      return;
    }
    if (m == "jb" || m == "jnb" || m == "jbc") {
      note(0, 'H');
      note(1, 'C');
      return;
    }
    // "anl c,x" and "orl c,x" use x as a bit.
    if ((m == "anl" || m == "orl") && isRegOrAcc(0) && Lower(ops[0]) == "c") {
      note(1, 'H');
      return;
    }
    // A mov to or from C has a bit as its other operand.
    if (m == "mov" && ops.size() == 2 && (Lower(ops[0]) == "c" || Lower(ops[1]) == "c")) {
      note(Lower(ops[0]) == "c" ? 1 : 0, 'H');
      return;
    }
    if (m == "ljmp" || m == "sjmp" || m == "ajmp" || m == "lcall" || m == "acall" || m == "jmp" || m == "call" ||
        m == "jz" || m == "jnz" || m == "jc" || m == "jnc") {
      note(0, 'C');
      return;
    }
    if (m == "djnz") {
      note(0, 'E');
      note(1, 'C');
      return;
    }
    if (m == "cjne") {
      note(0, 'E');
      note(1, 'E');
      note(2, 'C');
      return;
    }
    // For any other instruction every operand except an immediate is taken as data.
    for (size_t k = 0; k < ops.size(); ++k) {
      if (!ops[k].empty() && ops[k][0] == '#') continue;  // an immediate tells nothing
      note(k, 'E');
    }
  }

  // --- second pass -----------------------------------------------------------

  void Line(const std::string& text) {
    body_ += text;
    body_ += '\n';
    out_.CLineOfLine.push_back(cLine_);
  }

  // Makes the segment of the current area current in A51 before content.
  void EnsureSegment() {
    if (!pendingSwitch_) return;
    pendingSwitch_ = false;
    if (areaMap_.Use == TAreaMap::Segment || areaMap_.Use == TAreaMap::Home) {
      std::string name = SegmentName(areaMap_);
      usedSegments_[name] = areaMap_;
      // segmentList_ keeps the order of first use for the header's SEGMENT lines; segmentOrder_
      // only removes duplicates.
      if (segmentOrder_.insert(name).second) segmentList_.push_back(name);
      Line("\tRSEG\t" + name);
    } else if (areaMap_.Use == TAreaMap::Absolute) {
      static const char* words[] = {"CSEG", "DSEG", "ISEG", "BSEG", "XSEG", "XSEG"};
      Line(std::string("\t") + words[static_cast<int>(areaMap_.Kind)] + "\tAT\t" + A51Number(absOrg_));
    }
  }

  // True inside a dropped area or inside dropped HOME code.
  bool Dropped() const { return areaMap_.Use == TAreaMap::Drop || dropping_; }

  // Emit starts in CSEG, as Analyse does. Directives, labels and assignments decide about dropping
  // themselves; instructions and user lines are skipped here when dropped.
  void Emit() {
    std::string area;
    areaMap_ = MapArea("CSEG", "CODE", in_.Runtime);
    pendingSwitch_ = true;
    for (const TStmt& s : stmts_) {
      switch (s.Kind) {
        case TStmt::Directive:
          EmitDirective(s, area);
          break;
        case TStmt::Label:
          EmitLabel(s);
          break;
        case TStmt::Assign:
          EmitAssign(s, area);
          break;
        case TStmt::Instr:
          if (Dropped()) break;
          EnsureSegment();
          EmitInstruction(s);
          break;
        case TStmt::UserAsm:
          if (Dropped()) break;
          EnsureSegment();
          Line(s.Args);
          break;
      }
    }
    EmitInitialisation();
    EmitVectors();
    Assemble();
  }

  // .area outputs nothing at once. It resets the origin and leaves the switch pending until
  // content comes. The ignored directives come before the drop check because they output nothing
  // anyway.
  void EmitDirective(const TStmt& s, std::string& area) {
    const std::string& d = s.Name;
    if (d == ".area") {
      std::string flags;
      SplitArea(s.Args, area, flags);
      areaMap_ = MapArea(area, areaFlags_[area], in_.Runtime);
      dropping_ = false;
      pendingSwitch_ = true;
      absOrg_ = 0;
      return;
    }
    if (d == ".module" || d == ".optsdcc" || d == ".globl" || d == ".title" || d == ".sbttl" || d == ".list" ||
        d == ".nlist" || d == ".page")
      return;
    if (Dropped()) return;
    // In an absolute area the value becomes the AT address of the next switch: ".org 0x0B" then
    // content gives "CSEG AT 0BH". In a relocatable segment it gives an ORG line.
    if (d == ".org") {
      std::optional<int64_t> v = ParseExpressionValue(s.Args);
      if (!v) {
        Problem(s.Line, ".org needs a number: " + s.Args);
        return;
      }
      if (areaMap_.Use == TAreaMap::Absolute) {
        absOrg_ = *v;
        pendingSwitch_ = true;
      } else {
        EnsureSegment();
        Line("\tORG\t" + A51Number(*v));
      }
      return;
    }
    if (d == ".ds" || d == ".rmb" || d == ".blkb") {
      EnsureSegment();
      std::optional<int64_t> n = ParseExpressionValue(s.Args);
      if (!n) {
        Problem(s.Line, "size not understood: " + s.Args);
        return;
      }
      // Sizes are counted only for relocatable segments; DBIT is used in bit segments.
      AddSize(*n);
      Line(std::string(areaMap_.Kind == TSegKind::Bit ? "\tDBIT\t" : "\tDS\t") + A51Number(*n));
      return;
    }
    if (d == ".db" || d == ".byte" || d == ".fcb") {
      EnsureSegment();
      std::vector<std::string> items;
      for (std::string op : SplitOperands(s.Args)) {
        // A leading '#' is removed. A quoted string turns into one byte number per character.
        if (!op.empty() && op[0] == '#') op = op.substr(1);
        if (!op.empty() && op[0] == '"') {
          for (char c : Unquote(op)) items.push_back(A51Number(static_cast<unsigned char>(c)));
          continue;
        }
        items.push_back(EmitOperandExpr(op, s.Scope, true, s.Line));
      }
      EmitData("DB", items);
      AddSize(static_cast<int64_t>(items.size()));
      return;
    }
    if (d == ".dw" || d == ".word" || d == ".fdb") {
      EnsureSegment();
      std::vector<std::string> items;
      for (std::string op : SplitOperands(s.Args)) {
        if (!op.empty() && op[0] == '#') op = op.substr(1);
        items.push_back(EmitOperandExpr(op, s.Scope, false, s.Line));
      }
      EmitData("DW", items);
      // Each DW item counts two bytes toward the segment size.
      AddSize(2 * static_cast<int64_t>(items.size()));
      return;
    }
    if (d == ".ascii" || d == ".str" || d == ".asciz" || d == ".strz") {
      EnsureSegment();
      std::vector<std::string> items;
      for (char c : Unquote(Trim(s.Args))) items.push_back(A51Number(static_cast<unsigned char>(c)));
      // .asciz and .strz add a terminating zero byte.
      if (d == ".asciz" || d == ".strz") items.push_back("0");
      EmitData("DB", items);
      AddSize(static_cast<int64_t>(items.size()));
      return;
    }
    if (d == ".even" || d == ".odd" || d == ".bndry") {
      Problem(s.Line, "directive " + d + " is not supported");
      return;
    }
    Problem(s.Line, "unknown directive " + d);
  }

  // Items go twelve per line: 30 items give lines of 12, 12 and 6. No items give no line.
  void EmitData(const char* word, const std::vector<std::string>& items) {
    for (size_t i = 0; i < items.size(); i += 12) {
      std::string line = std::string("\t") + word + "\t";
      for (size_t k = i; k < items.size() && k < i + 12; ++k) {
        if (k > i) line += ",";
        line += items[k];
      }
      Line(line);
    }
  }

  // The characters of a string constant in double quotes, C escapes read.
  static std::string Unquote(const std::string& text) {
    std::string out;
    size_t i = text.find('"');
    if (i == std::string::npos) return out;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      char c = text[i];
      if (c == '\\' && i + 1 < text.size()) {
        char n = text[++i];
        switch (n) {
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          case 'r':
            c = '\r';
            break;
          case '0':
            c = '\0';
            break;
          default:
            c = n;
            break;
        }
      }
      out.push_back(c);
    }
    return out;
  }

  // Sizes of the areas that the start-up code clears or fills.
  void AddSize(int64_t n) {
    if (areaMap_.Use != TAreaMap::Segment) return;
    sizes_[areaMap_.Prefix] += n;
  }

  // The dropping rule repeats Analyse's, so the labels written are the ones counted as defined. A
  // "name::" label joins globals_ here as well.
  void EmitLabel(const TStmt& s) {
    if (areaMap_.Use == TAreaMap::Home && !in_.Runtime)
      dropping_ = s.Name == "__interrupt_vect" || s.Name == "__sdcc_program_startup";
    if (Dropped()) return;
    EnsureSegment();
    if (s.Global && !IsReusable(s.Name)) globals_.insert(s.Name);
    Line(MapName(s.Name, s.Scope) + ":");
  }

  // The asm name "_x" looks up the C name "x": first among non-local symbols, then among
  // functions. Empty without debug records or without a leading '_'.
  const cdb::TSymbol* DebugSymbolOf(const std::string& asmName) const {
    if (!in_.Debug || asmName.size() < 2 || asmName[0] != '_') return nullptr;
    const std::string cName = asmName.substr(1);
    for (const cdb::TSymbol& s : in_.Debug->Symbols)
      if (s.Name == cName && s.Scope != 'L') return &s;
    for (const cdb::TSymbol& s : in_.Debug->Functions)
      if (s.Name == cName) return &s;
    return nullptr;
  }

  // Debug names become markers and "name = ." becomes a label. With register bank n above 0, a
  // constant ar value below 8 moves up by 8n: ar3 = 3 in bank 2 gives 3 + 16 = 19, written "13H".
  void EmitAssign(const TStmt& s, const std::string& area) {
    (void)area;
    if (IsDebugName(s.Name)) {
      EmitMarker(s);
      return;
    }
    if (s.Args == ".") {  // a label by assignment
      if (Dropped()) return;
      EnsureSegment();
      Line(MapName(s.Name, s.Scope) + ":");
      return;
    }
    std::string value = EmitOperandExpr(s.Args, s.Scope, false, s.Line);
    const std::string name = MapName(s.Name, s.Scope);
    std::string lower = Lower(s.Name);
    bool isAr = lower.size() == 3 && lower.rfind("ar", 0) == 0;
    if (isAr && in_.RegisterBank > 0) {
      std::optional<int64_t> v = ParseExpressionValue(s.Args);
      if (v && *v < 8) value = A51Number(*v + 8 * in_.RegisterBank);
    }
    // SET lets a name be assigned again, which EQU does not; ar names and names assigned more than
    // once need it.
    if (isAr || assignCount_[s.Name] > 1) {
      Line(name + "\tSET\t" + value);
      return;
    }
    // A name at a fixed address: an SFR, an SFR bit or a C variable placed
    // with __at, typed by SDCC's debug records.
    const char* word = "EQU";
    if (const cdb::TSymbol* d = DebugSymbolOf(s.Name)) {
      switch (d->Space) {
        case 'I':
        case 'E':
        case 'R':
          word = "DATA";
          break;
        case 'J':
        case 'H':
          word = "BIT";
          break;
        case 'G':
          word = "IDATA";
          break;
        case 'F':
        case 'P':
          word = "XDATA";
          break;
        case 'C':
        case 'D':
          word = "CODE";
          break;
        default:
          break;
      }
      if (d->Space == 'I' || d->Space == 'J') sfrNames_.insert(s.Name);
      // A 16- or 32-bit SFR (sfr16) holds the addresses of all its bytes
      // (0CBCAH); SDCC's code takes them apart with shifts: a number.
      std::optional<int64_t> v = ParseExpressionValue(s.Args);
      if (d->Space == 'I' && v && *v > 0xFF) word = "EQU";
    }
    Line(name + "\t" + word + "\t" + value);
  }

  void EmitMarker(const TStmt& s) {
    TMarker m;
    const std::string& n = s.Name;
    if (n.rfind("C$", 0) == 0) {
      // C$file$line$level_block$seq
      size_t a = n.find('$', 2);
      size_t b = a == std::string::npos ? a : n.find('$', a + 1);
      if (b == std::string::npos) return;
      if (n.substr(2, a - 2) != in_.CFileName) return;  // a line of a header
      std::optional<uint32_t> line = ParseCInteger(n.substr(a + 1, b - a - 1));
      if (!line || *line == 0) return;
      m.Kind = TMarker::Line;
      m.CLine = static_cast<int>(*line);
      cLine_ = m.CLine;
    } else if (n.rfind("XG$", 0) == 0 || n.rfind("XF", 0) == 0) {
      cdb::TSymbol key;
      if (!cdb::ParseKey(n.substr(1), key)) return;
      m.Kind = TMarker::FuncEnd;
      m.Function = key.Name;
    } else {
      cdb::TSymbol key;
      if (!cdb::ParseKey(n, key)) return;
      bool code = areaMap_.Kind == TSegKind::Code && areaMap_.Use == TAreaMap::Segment && areaMap_.Prefix == "PR";
      bool isFunction = false;
      if (in_.Debug && code)
        for (const cdb::TSymbol& f : in_.Debug->Functions)
          if (f.Name == key.Name) isFunction = true;
      if (isFunction && s.Args == ".") {
        m.Kind = TMarker::FuncBegin;
        m.Function = key.Name;
      } else {
        m.Kind = TMarker::Symbol;
        m.Key = n;
      }
      if (s.Args != ".") {
        std::optional<int64_t> v = ParseExpressionValue(s.Args);
        if (v && m.Kind == TMarker::Symbol) out_.Absolutes.push_back({n, static_cast<uint32_t>(*v)});
        return;
      }
    }
    if (s.Args != "." || Dropped()) return;
    EnsureSegment();
    const std::string label = "?D" + std::to_string(++markerCount_);
    out_.Markers[Upper(label)] = m;
    Line(label + ":");
  }

  void EmitInstruction(const TStmt& s) {
    std::vector<std::string> ops = SplitOperands(s.Args);
    // "mov dptr,#x" loads 16 bits, so its immediate must not be cut to LOW.
    const bool wordImmediate = s.Name == "mov" && !ops.empty() && Lower(ops[0]) == "dptr";
    std::string line = "\t" + Upper(s.Name);
    for (size_t k = 0; k < ops.size(); ++k) {
      std::string op = ops[k];
      std::string lower = Lower(op);
      std::string text;
      // An empty operand is reported and still leaves an empty slot in the line.
      if (op.empty()) {
        Problem(s.Line, "empty operand");
      } else if (op[0] == '#') {
        text = "#" + EmitOperandExpr(op.substr(1), s.Scope, !wordImmediate, s.Line);
      } else if (op[0] == '@') {
        text = Upper(lower);
      } else if (op[0] == '/') {
        text = "/" + EmitOperandExpr(op.substr(1), s.Scope, false, s.Line);
      } else if (IsRegisterWord(lower)) {
        text = Upper(lower);
      } else {
        text = EmitOperandExpr(op, s.Scope, false, s.Line);
      }
      line += (k == 0 ? "\t" : ",") + text;
    }
    Line(line);
  }

  // The module's part of the start-up work that the start-up code cannot
  // know: copying the initial values of its xdata variables and clearing
  // its other xdata variables.
  void EmitInitialisation() {
    auto segmentOf = [&](const char* prefix) -> std::string {
      for (const auto& [name, map] : usedSegments_)
        if (map.Prefix == prefix) return name;
      return {};
    };
    std::vector<std::string> code;
    auto begin = [&](const char* prefix) {
      std::string label = std::string("?C_") + prefix + "BEGIN";
      return label;
    };
    int64_t xinit = sizes_["XN"], xiseg = sizes_["XI"];
    if (xiseg > 0 && xinit > 0 && !segmentOf("XI").empty() && !segmentOf("XN").empty()) {
      int64_t n = std::min(xinit, xiseg);
      startLabels_.push_back("XI");
      startLabels_.push_back("XN");
      code.push_back("\tMOV\tR2,#HIGH(" + begin("XN") + ")");
      code.push_back("\tMOV\tR3,#LOW(" + begin("XN") + ")");
      code.push_back("\tMOV\tR4,#HIGH(" + begin("XI") + ")");
      code.push_back("\tMOV\tR5,#LOW(" + begin("XI") + ")");
      code.push_back("\tMOV\tR6,#" + A51Number((n >> 8) & 0xFF));
      code.push_back("\tMOV\tR7,#" + A51Number(n & 0xFF));
      code.push_back(std::string("\tLCALL\t") + startup::CopyHelper);
      helpers_.insert(startup::CopyHelper);
    }
    for (const char* prefix : {"XD", "PD"}) {
      int64_t n = sizes_[prefix];
      if (n <= 0 || segmentOf(prefix).empty()) continue;
      startLabels_.push_back(prefix);
      code.push_back("\tMOV\tDPTR,#" + begin(prefix));
      code.push_back("\tMOV\tR6,#" + A51Number((n >> 8) & 0xFF));
      code.push_back("\tMOV\tR7,#" + A51Number(n & 0xFF));
      code.push_back(std::string("\tLCALL\t") + startup::ClearHelper);
      helpers_.insert(startup::ClearHelper);
    }
    // Paged variables are reached through P2: point it at their page.
    if (sizes_["PD"] > 0 && !segmentOf("PD").empty()) code.push_back("\tMOV\tP2,#HIGH(" + begin("PD") + ")");
    if (code.empty()) return;
    cLine_ = 0;
    const std::string seg = startup::InitSegment;
    usedSegments_[seg] = TAreaMap{TAreaMap::Segment, TSegKind::Code, seg, true};
    if (segmentOrder_.insert(seg).second) segmentList_.push_back(seg);
    Line("\tRSEG\t" + seg);
    for (const std::string& c : code) Line(c);
  }

  // The reset jump at 0 is written only for a module that defines main, outside the run-time
  // build. Interrupt n jumps at 3 + 8n, so n = 1 sits at 0BH. The handler is added to referenced_
  // so that Assemble can make it external.
  void EmitVectors() {
    cLine_ = 0;
    if (out_.DefinesMain && !in_.Runtime) {
      Line("\tCSEG\tAT\t0");
      Line(std::string("\tLJMP\t") + startup::Entry);
      helpers_.insert(startup::Entry);
    }
    if (!in_.Debug) return;
    for (const cdb::TSymbol& f : in_.Debug->Functions) {
      if (!f.IsInterrupt || f.InterruptNumber < 0 || f.InterruptNumber > 31) continue;
      Line("\tCSEG\tAT\t" + A51Number(3 + 8 * f.InterruptNumber));
      Line("\tLJMP\t" + MapName("_" + f.Name, 0));
      referenced_.insert("_" + f.Name);
    }
  }

  // The header (name, segments, publics, externals) before the body.
  void Assemble() {
    std::string head;
    std::vector<int> headLines;
    auto add = [&](const std::string& text) {
      head += text + "\n";
      headLines.push_back(0);
    };
    add("; " + in_.ModuleName + ": translated from SDCC's assembler text by C51");
    add("\tNAME\t" + module_);
    for (const std::string& name : segmentList_) {
      const TAreaMap& m = usedSegments_[name];
      add(name + "\tSEGMENT\t" + SegKindWord(m.Kind) + (m.Kind == TSegKind::PData ? "\tINPAGE" : ""));
    }
    for (int bank : banks_) add("\tUSING\t" + std::to_string(bank));
    if (in_.RegisterBank > 0) add("\tUSING\t" + std::to_string(in_.RegisterBank));
    // Each ?C_<prefix>BEGIN label is placed by an RSEG in the header, before any body content, so
    // it marks the segment's start. Joined segments are skipped.
    for (const std::string& prefix : startLabels_) {
      for (const auto& [name, map] : usedSegments_) {
        if (map.Prefix != prefix || map.Joined) continue;
        add("\tRSEG\t" + name);
        add("?C_" + prefix + "BEGIN:");
      }
    }
    std::set<std::string> publics, externs;
    // A global defined here becomes PUBLIC, and one only referenced becomes EXTRN. SFR names and
    // debug names are never exported.
    for (const std::string& g : globals_) {
      if (IsDebugName(g) || sfrNames_.count(g)) continue;
      if (defined_.count(g))
        publics.insert(g);
      else if (referenced_.count(g))
        externs.insert(g);
    }
    // Any referenced name that is not defined, not a register and not predefined is external, even
    // without .globl.
    for (const std::string& n : referenced_)
      if (!defined_.count(n) && !IsRegisterWord(Lower(n)) && !IsPredefined(n)) externs.insert(n);
    for (const std::string& h : helpers_) externs.insert(h);
    for (const std::string& p : publics) add("\tPUBLIC\t" + MapName(p, 0));
    for (const std::string& e : externs) add("\tEXTRN\t" + std::string(ExternSpace(e)) + "(" + MapName(e, 0) + ")");
    out_.Source = head + body_ + "\tEND\n";
    out_.CLineOfLine.insert(out_.CLineOfLine.begin(), headLines.begin(), headLines.end());
    out_.CLineOfLine.push_back(0);
  }

  // Names A51 knows without a definition: the SFRs and bits SDCC's code
  // and the run-time sources use by their own names.
  static bool IsPredefined(const std::string& name) {
    static const std::set<std::string> names{"acc", "b",   "psw", "sp",    "dpl",    "dph",    "p0",   "p1",   "p2",
                                             "p3",  "ie",  "ip",  "tcon",  "tmod",   "scon",   "sbuf", "pcon", "tl0",
                                             "th0", "tl1", "th1", "ea",    "cy",     "ov",     "f0",   "rs0",  "rs1",
                                             "ac",  "et0", "et1", "ex0",   "ex1",    "es",     "tr0",  "tr1",  "tf0",
                                             "tf1", "ri",  "ti",  "t2con", "rcap2l", "rcap2h", "tl2",  "th2"};
    return names.count(Lower(name)) != 0 || (name.size() == 3 && Lower(name).rfind("ar", 0) == 0);
  }

  // Debug records come first, then "_PARM_" names are DATA, then the first recorded use. Anything
  // else, such as a jump or call target, is CODE.
  const char* ExternSpace(const std::string& name) const {
    if (const cdb::TSymbol* d = DebugSymbolOf(name)) {
      switch (d->Space) {
        case 'C':
        case 'D':
          return "CODE";
        case 'E':
        case 'I':
        case 'R':
          return "DATA";
        case 'G':
          return "IDATA";
        case 'F':
        case 'P':
          return "XDATA";
        case 'H':
        case 'J':
          return "BIT";
        default:
          break;
      }
    }
    if (name.find("_PARM_") != std::string::npos) return "DATA";
    auto it = usage_.find(name);
    if (it != usage_.end()) {
      if (it->second == 'H') return "BIT";
      if (it->second == 'E') return "DATA";
    }
    return "CODE";
  }

  const TAsmInput& in_;
  std::string module_;
  std::vector<TStmt> stmts_;
  TAsmOutput out_;

  // First pass.
  std::map<std::string, std::string> areaFlags_;
  // defined_: labels and assigned names outside dropped code. globals_: .globl names, plus "::"
  // labels added in the second pass. numbers_: names assigned a constant.
  std::set<std::string> defined_, globals_, numbers_;
  std::map<std::string, int> assignCount_;
  // The space of each name's first use: 'H', 'C' or 'E'.
  std::map<std::string, char> usage_;
  std::set<int> banks_;
  // Case-separation renames, read by MapName.
  std::map<std::string, std::string> renamed_;

  // Second pass.
  std::string body_;
  TAreaMap areaMap_;
  // True when an area switch has not yet been written out as RSEG or AT.
  bool pendingSwitch_ = true;
  bool dropping_ = false;
  int64_t absOrg_ = 0;
  // The C line given to each body line; 0 means none.
  int cLine_ = 0;
  int markerCount_ = 0;
  // Byte counts per segment prefix, for relocatable segments only.
  std::map<std::string, int64_t> sizes_;
  std::map<std::string, TAreaMap> usedSegments_;
  std::set<std::string> segmentOrder_;
  std::vector<std::string> segmentList_;
  std::vector<std::string> startLabels_;
  std::set<std::string> referenced_, sfrNames_, helpers_;
};

}  // namespace

// A new translator for each call, since Run moves its output out.
TAsmOutput TranslateSdccAsm(const std::string& text, const TAsmInput& input) { return TTranslator(input).Run(text); }

}  // namespace wb51::c51
