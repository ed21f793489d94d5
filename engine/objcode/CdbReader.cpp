/*
 * Parses SDCC .cdb/.adb text into a TFile. Parse splits the text into lines and dispatches on the
 * record letter. S: and F: bodies go to ParseSymbolRecord, which uses ParseKey for the key, and L:
 * records become either line addresses or entries in the key-to-address map. Symbol records attach
 * to the last M: module, or to a nameless module created for records that come before any M: line.
 * TypeCode, Region and RegisterAddress then turn a parsed symbol's type chain, space letter and
 * registers into the workbench's codes.
 */
#include "objcode/CdbReader.h"

#include <cctype>

namespace wb51::cdb {

namespace {

// Casts to unsigned char so that toupper always gets a valid argument, even for bytes above 0x7F.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Accepts an optional leading minus followed by decimal digits only, so "-12" gives -12. The
// 9-character limit, sign included, keeps v below 10^9 so it cannot overflow int. A lone "-" or
// any other character gives nullopt.
std::optional<int> ToInt(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// Takes up to 8 hex digits in either case, so the value always fits uint32_t. A "0x" prefix or a
// sign is rejected; for example, "6C" gives 108.
std::optional<uint32_t> HexValue(std::string_view s) {
  if (s.empty() || s.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                        : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

// Keeps empty fields and returns at least one part: "a,,b" gives three parts and "" gives one
// empty part. The views point into s, so s must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// "S:" and "F:" records: KEY(TYPECHAIN),SPACE,ONSTACK,STACK[,...]
bool ParseSymbolRecord(std::string_view body, TSymbol& s, bool function) {
  size_t open = body.find('(');
  if (open == std::string_view::npos) return false;
  // The type chain may hold parentheses of its own: find the matching one.
  int depth = 0;
  size_t close = std::string_view::npos;
  // Depth counting starts at the first '(' itself, so nested parentheses inside the type chain are
  // skipped over.
  for (size_t i = open; i < body.size(); ++i) {
    if (body[i] == '(') ++depth;
    // The first ')' that brings depth back to zero closes the chain. An unbalanced chain leaves
    // close at npos, and the record is rejected.
    if (body[i] == ')' && --depth == 0) {
      close = i;
      break;
    }
  }
  if (close == std::string_view::npos) return false;
  // The key is everything before the first '('. A key that ParseKey refuses drops the whole
  // record.
  s.Key = std::string(body.substr(0, open));
  if (!ParseKey(s.Key, s)) return false;
  s.TypeChain = std::string(body.substr(open + 1, close - open - 1));
  std::string_view rest = body.substr(close + 1);
  if (rest.empty() || rest[0] != ',') return false;
  rest.remove_prefix(1);
  std::string_view regs;
  // The register list is cut off before splitting on commas, because the list holds commas of its
  // own. A missing ']' takes the rest of the line as the list.
  if (size_t bracket = rest.find('['); bracket != std::string_view::npos) {
    size_t end = rest.find(']', bracket);
    regs = rest.substr(bracket + 1, (end == std::string_view::npos ? rest.size() : end) - bracket - 1);
    rest = rest.substr(0, bracket);
  }
  std::vector<std::string_view> fields = Split(rest, ',');
  // The space must be exactly one letter. Later fields are optional, and a non-numeric one reads
  // as 0; for example, "R,0,0," splits into R, 0, 0 and an empty field.
  if (fields.empty() || fields[0].size() != 1) return false;
  s.Space = fields[0][0];
  if (fields.size() > 1) s.OnStack = ToInt(fields[1]).value_or(0) != 0;
  if (fields.size() > 2) s.StackOffset = ToInt(fields[2]).value_or(0);
  if (function) {
    s.IsFunction = true;
    if (fields.size() > 3) s.IsInterrupt = ToInt(fields[3]).value_or(0) != 0;
    if (fields.size() > 4) s.InterruptNumber = ToInt(fields[4]).value_or(0);
    if (fields.size() > 5) s.RegisterBank = ToInt(fields[5]).value_or(0);
  }
  if (!regs.empty()) {
    // Each entry keeps its position: "[r6,r7]" gives {6, 7}, and "[dpl,dph]" gives {-1, -1}.
    for (std::string_view r : Split(regs, ',')) {
      if (r.size() == 2 && (r[0] == 'r' || r[0] == 'R') && r[1] >= '0' && r[1] <= '7')
        s.Registers.push_back(r[1] - '0');
      else
        s.Registers.push_back(-1);  // a, b, dpl...: no data address
    }
  }
  return true;
}

}  // namespace

// Needs at least three $-separated parts with a non-empty first part and name. The first character
// is the scope letter, and the rest of that part is the file or file.function prefix. For example,
// "Lutil.add_scaled$r$1_0$2" gives File util, Function add_scaled, Name r, Level 1 and Block 0.
bool ParseKey(std::string_view key, TSymbol& s) {
  std::vector<std::string_view> parts = Split(key, '$');
  if (parts.size() < 3 || parts[0].empty() || parts[1].empty()) return false;
  char scope = parts[0][0];
  std::string_view prefix = parts[0].substr(1);
  if (scope == 'G') {
    // A global key must have nothing between G and the first $.
    if (!prefix.empty()) return false;
  } else if (scope == 'F') {
    s.File = std::string(prefix);
  } else if (scope == 'L') {
    size_t dot = prefix.find('.');
    if (dot == std::string_view::npos) {
      s.Function = std::string(prefix);  // older form: the function alone
    } else {
      s.File = std::string(prefix.substr(0, dot));
      s.Function = std::string(prefix.substr(dot + 1));
    }
  } else {
    return false;
  }
  s.Scope = scope;
  s.Name = std::string(parts[1]);
  // "1_0" (level_block) or "1" then the block in the next part.
  std::string_view lb = parts[2];
  size_t us = lb.find('_');
  if (us != std::string_view::npos) {
    s.Level = ToInt(lb.substr(0, us)).value_or(0);
    s.Block = ToInt(lb.substr(us + 1)).value_or(0);
  } else {
    s.Level = ToInt(lb).value_or(0);
    if (parts.size() > 3) s.Block = ToInt(parts[3]).value_or(0);
  }
  return true;
}

// Returns the first match as a pointer into Modules, which stays valid only until that vector
// changes.
const TModule* TFile::FindModule(std::string_view name) const {
  for (const TModule& m : Modules)
    if (EqualNoCase(m.Name, name)) return &m;
  return nullptr;
}

// Walks the text line by line and trims trailing CR and blanks. Lines shorter than 3 characters,
// lines without ':' as their second character, and unknown record letters are skipped.
TFile Parse(std::string_view text) {
  TFile file;
  // module is taken again from back() after every push_back, because a push can move the vector's
  // elements and leave an old pointer dangling.
  TModule* module = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Moves start past the newline. A last line without a newline ends the loop with start at size
    // + 1.
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.size() < 3 || line[1] != ':') continue;
    std::string_view body = line.substr(2);
    switch (line[0]) {
      case 'M':
        file.Modules.push_back(TModule{std::string(body), {}, {}});
        module = &file.Modules.back();
        break;
      case 'F':
      case 'S': {
        TSymbol s;
        if (!ParseSymbolRecord(body, s, line[0] == 'F')) break;
        // S: or F: records that come before any M: line go into a module with an empty name.
        if (!module) {
          file.Modules.push_back(TModule{});
          module = &file.Modules.back();
        }
        (line[0] == 'F' ? module->Functions : module->Symbols).push_back(std::move(s));
        break;
      }
      case 'L': {
        size_t colon = body.rfind(':');
        if (colon == std::string_view::npos) break;
        std::optional<uint32_t> address = HexValue(body.substr(colon + 1));
        if (!address) break;
        std::string_view key = body.substr(0, colon);
        if (key.substr(0, 2) == "C$") {
          // C$file$line$level_block$seq
          std::vector<std::string_view> parts = Split(key, '$');
          if (parts.size() >= 3) {
            // Line numbers that are zero, negative or not numeric are dropped.
            if (std::optional<int> n = ToInt(parts[2]); n && *n > 0)
              file.Lines.push_back({std::string(parts[1]), *n, *address});
          }
        } else if (key.substr(0, 2) != "A$") {
          file.Addresses[std::string(key)] = *address;
        }
        break;
      }
      default:
        break;
    }
  }
  return file;
}

uint8_t TypeCode(std::string_view chain) {
  // "{size}ELEMENT,ELEMENT,...": declarators first, the base type last.
  if (size_t brace = chain.find('}'); brace != std::string_view::npos) chain.remove_prefix(brace + 1);
  std::vector<std::string_view> elements = Split(chain, ',');
  size_t i = 0;
  while (i < elements.size() && elements[i].substr(0, 2) == "DA") ++i;  // an array shows its first element
  // A chain made only of arrays, or an empty one, gives 9, the same code as SV.
  if (i >= elements.size()) return 9;
  std::string_view e = elements[i];
  if (e.substr(0, 2) == "DF") return 0;               // a function: its code address
  if (e == "DG") return 11;                           // generic pointer, 3 bytes
  if (e == "DC" || e == "DX") return 5;               // code and xdata pointers, 2 bytes
  if (e == "DD" || e == "DI" || e == "DP") return 3;  // data, idata, pdata pointers, 1 byte
  // Any other declarator starting with D, or an empty element, also gives 9.
  if (e.empty() || e[0] == 'D') return 9;
  // Worked example: "{2}SI:S" strips to "SI:S", which is signed with base SI, so it gives 4.
  // "{1}SC:U" gives 3.
  bool isUnsigned = e.size() >= 2 && e.substr(e.size() - 2) == ":U";
  std::string_view baseType = e.substr(0, e.find(':'));
  if (baseType == "SC") return isUnsigned ? 3 : 2;
  if (baseType == "SI" || baseType == "SS") return isUnsigned ? 5 : 4;
  if (baseType == "SL") return isUnsigned ? 7 : 6;
  if (baseType == "SF") return 8;
  if (baseType == "SX") return 1;
  if (baseType.substr(0, 2) == "SB") return 1;  // bit variable (or bit-field)
  if (baseType == "SV") return 9;
  return 12;  // structure or union ("ST..."), or a type not known here
}

// Several letters share one code: 'R' registers and 'I' SFRs both give 2. A, B, Z and any unknown
// letter give nullopt.
std::optional<uint8_t> Region(char space) {
  switch (space) {
    case 'C':
    case 'D':
      return 0;
    case 'F':
    case 'P':
      return 1;
    case 'E':
    case 'I':
    case 'R':
      return 2;
    case 'G':
      return 3;
    case 'H':
    case 'J':
      return 4;
    default:
      return std::nullopt;
  }
}

// The registers must rise by one from the first entry. In bank 1, {6, 7} gives 1*8 + 6 = 14
// (0x0E). A -1 entry either breaks the run or fails the first-entry check, and the bank must be
// 0..3.
std::optional<uint16_t> RegisterAddress(const TSymbol& s, int bank) {
  if (s.Registers.empty() || bank < 0 || bank > 3) return std::nullopt;
  for (size_t k = 0; k < s.Registers.size(); ++k)
    if (s.Registers[k] != s.Registers[0] + static_cast<int>(k)) return std::nullopt;
  if (s.Registers[0] < 0) return std::nullopt;
  return static_cast<uint16_t>(bank * 8 + s.Registers[0]);
}

}  // namespace wb51::cdb
