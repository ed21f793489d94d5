/*
 * Splits a line of assembler or C into coloured spans. LanguageOfFile picks the language by
 * extension and HighlightLine dispatches to it: AsmLine scans a line with no carried state, while
 * CLine takes and returns the block-comment state so that a comment can span lines. Both scan left
 * to right, read whole tokens and classify identifiers by lookup in word sets. Assembler words are
 * uppercased first, so they match in any case, while C words must match exactly. Identifiers in
 * none of the sets, and other characters, get no span.
 */
#include "editor/SourceSyntaxModel.h"

#include <algorithm>
#include <set>
#include <string>

#include "common/FileExtension.h"
#include "mcu/OpcodeTable.h"

namespace wb51 {

namespace {

using TWordSet = std::set<std::string, std::less<>>;

// The instruction mnemonics: every opcode's, from the opcode table, plus
// the generic jump and call the assembler chooses a form for.
const TWordSet& Mnemonics() {
  // Built once, on the first call. Each opcode text's first word is taken as its mnemonic, and the
  // table's "ERROR" entries are left out.
  static const TWordSet set = [] {
    TWordSet s{"JMP", "CALL"};
    for (const TOpcodeInfo& op : Opcodes) {
      std::string_view text(op.Text);
      std::string word(text.substr(0, text.find(' ')));
      if (word != "ERROR") s.insert(word);
    }
    return s;
  }();
  return set;
}

// clang-format off
const TWordSet AsmDirectives = {
    "ORG", "END", "EQU", "SET", "DATA", "IDATA", "XDATA", "BIT", "CODE", "DB", "DW", "DS", "DBIT", "USING",
    "SEGMENT", "RSEG", "CSEG", "DSEG", "XSEG", "ISEG", "BSEG", "PUBLIC", "EXTRN", "EXTERN", "NAME", "IF", "ELSE",
    "ELSEIF", "ENDIF", "MACRO", "ENDM", "LOCAL", "REPT", "IRP", "IRPC", "EXITM", "INBLOCK", "INPAGE", "PAGE", "UNIT",
    "BITADDRESSABLE", "AT", "OVERLAYABLE", "HIGH", "LOW", "MOD", "SHL", "SHR", "AND", "OR", "XOR", "NOT", "EQ", "NE",
    "LT", "LE", "GT", "GE", "NUMBER", "REGISTER", "INCLUDE",
};

// SFR names, bit names and register names all take the register colour.
const TWordSet AsmRegisters = {
    "A", "B", "C", "AB", "DPTR", "PC", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "AR0", "AR1", "AR2", "AR3",
    "AR4", "AR5", "AR6", "AR7", "ACC", "PSW", "SP", "DPL", "DPH", "P0", "P1", "P2", "P3", "IE", "IP", "TCON", "TMOD",
    "TL0", "TL1", "TH0", "TH1", "SCON", "SBUF", "PCON", "T2CON", "RCAP2L", "RCAP2H", "TL2", "TH2", "CY", "AC", "F0",
    "RS1", "RS0", "OV", "TF1", "TR1", "TF0", "TR0", "IE1", "IT1", "IE0", "IT0", "EA", "ES", "ET1", "EX1", "ET0",
    "EX0", "ET2", "PS", "PT1", "PX1", "PT0", "PX0", "PT2", "SM0", "SM1", "SM2", "REN", "TB8", "RB8", "TI", "RI",
    "RD", "WR", "T1", "T0", "INT1", "INT0", "TXD", "RXD", "TF2", "EXF2", "RCLK", "TCLK", "EXEN2", "TR2",
};

const TWordSet CKeywords = {
    "auto", "break", "case", "const", "continue", "default", "do", "else", "enum", "extern", "for", "goto", "if",
    "register", "return", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned",
    "volatile", "while", "inline", "restrict",
    // The 8051 dialect: bit and SFR declarations, memory spaces, interrupt
    // functions, and their double-underscore spellings.
    "sbit", "sfr", "sfr16", "bit", "data", "idata", "xdata", "pdata", "code", "bdata", "interrupt", "using",
    "reentrant", "small", "compact", "large", "_at_", "_priority_", "_task_", "__interrupt", "__at", "__sbit",
    "__sfr", "__sfr16", "__bit", "__data", "__idata", "__xdata", "__pdata", "__code", "__using", "__reentrant",
    "__critical",
};

// Kept apart from the keywords because types get a colour of their own.
const TWordSet CTypes = {"void", "char", "short", "int", "long", "float", "double", "_Bool", "bool"};
// clang-format on

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsCIdentStart(char16_t c) { return IsAsciiLetter(c) || c == u'_'; }
bool IsCIdentChar(char16_t c) { return IsCIdentStart(c) || IsDigit(c); }
// Assembler symbols may also hold '?' (the compiler's segment names).
bool IsAsmIdentStart(char16_t c) { return IsAsciiLetter(c) || c == u'_' || c == u'?'; }
bool IsAsmIdentChar(char16_t c) { return IsAsmIdentStart(c) || IsDigit(c); }

// ASCII text of a piece of the line (only called on identifier characters).
std::string Ascii(std::u16string_view s, bool upper) {
  // Each code unit is narrowed to char. The callers pass only identifier characters, which are
  // ASCII, so nothing is lost; uppercasing is used for the assembler lookup.
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    char ch = static_cast<char>(c);
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    out += ch;
  }
  return out;
}

// A quoted text from at (the opening quote) to its partner or the end of
// the line; backslash escapes only in C.
size_t StringEnd(std::u16string_view line, size_t at, bool escapes) {
  // For `"a\"b"` with escapes, the backslash at 2 jumps i to 4, 'b' moves it to 5, and the closing
  // quote there ends at 6. An unclosed quote runs to line.size().
  const char16_t quote = line[at];
  size_t i = at + 1;
  while (i < line.size()) {
    // A backslash as the last character is read as an ordinary character.
    if (escapes && line[i] == u'\\' && i + 1 < line.size()) {
      i += 2;
      continue;
    }
    if (line[i++] == quote) break;
  }
  return i;
}

void Add(std::vector<TSyntaxSpan>& spans, size_t start, size_t end, TSyntaxKind kind) {
  // Empty ranges are dropped, so no span has zero length.
  if (end > start) spans.push_back({start, end - start, kind});
}

std::vector<TSyntaxSpan> AsmLine(std::u16string_view line) {
  std::vector<TSyntaxSpan> spans;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // A control line: "$MOD51", "$INCLUDE (REG51.INC)".
  if (i < line.size() && line[i] == u'$' && i + 1 < line.size() && IsAsciiLetter(line[i + 1])) {
    size_t end = line.find(u';', i);
    if (end == std::u16string_view::npos) end = line.size();
    Add(spans, i, end, TSyntaxKind::Directive);
    Add(spans, end, line.size(), TSyntaxKind::Comment);
    return spans;
  }
  // Only the line's first token can be a label, and only when ':' follows it after any blanks. In
  // "LOOP: DJNZ R7,LOOP" the first LOOP is a label, and the second matches no set and stays
  // uncoloured.
  bool firstToken = true;
  while (i < line.size()) {
    const char16_t c = line[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == u';') {
      Add(spans, i, line.size(), TSyntaxKind::Comment);
      break;
    }
    // Assembler strings have no escapes, so a backslash does not hide the closing quote.
    if (c == u'\'' || c == u'"') {
      const size_t end = StringEnd(line, i, false);
      Add(spans, i, end, TSyntaxKind::String);
      i = end;
    } else if (IsDigit(c)) {
      // A number runs through letters and digits, so 0FFH and 10110B are each one span.
      size_t end = i + 1;
      while (end < line.size() && (IsAsciiLetter(line[end]) || IsDigit(line[end]))) ++end;
      Add(spans, i, end, TSyntaxKind::Number);
      i = end;
    } else if (IsAsmIdentStart(c)) {
      size_t end = i + 1;
      while (end < line.size() && IsAsmIdentChar(line[end])) ++end;
      const std::string word = Ascii(line.substr(i, end - i), true);
      size_t after = end;
      while (after < line.size() && IsBlank(line[after])) ++after;
      // The label test comes before the word sets, so a label spelled like a register or mnemonic
      // is still coloured as a label.
      if (firstToken && after < line.size() && line[after] == u':')
        Add(spans, i, end, TSyntaxKind::Label);
      else if (Mnemonics().count(word))
        Add(spans, i, end, TSyntaxKind::Mnemonic);
      else if (AsmDirectives.count(word))
        Add(spans, i, end, TSyntaxKind::Directive);
      else if (AsmRegisters.count(word))
        Add(spans, i, end, TSyntaxKind::Register);
      i = end;
    } else {
      // Any other character gets no span, but it still ends firstToken.
      ++i;
    }
    firstToken = false;
  }
  return spans;
}

std::vector<TSyntaxSpan> CLine(std::u16string_view line, int state, int* endState) {
  std::vector<TSyntaxSpan> spans;
  size_t i = 0;
  if (state == InBlockComment) {
    const size_t close = line.find(u"*/");
    if (close == std::u16string_view::npos) {
      Add(spans, 0, line.size(), TSyntaxKind::Comment);
      if (endState) *endState = InBlockComment;
      return spans;
    }
    Add(spans, 0, close + 2, TSyntaxKind::Comment);
    i = close + 2;
  }
  // From here on, state records only a comment opened on this line.
  state = 0;
  // A preprocessor line: from '#' to a comment or the end.
  size_t first = i;
  while (first < line.size() && IsBlank(line[first])) ++first;
  // A preprocessor line needs '#' after leading blanks and a line that does not begin inside a
  // comment (i == 0).
  const bool preprocessor = i == 0 && first < line.size() && line[first] == u'#';
  size_t preprocessorStart = preprocessor ? first : std::u16string_view::npos;
  auto flushPreprocessor = [&](size_t end) {
    if (preprocessorStart != std::u16string_view::npos) Add(spans, preprocessorStart, end, TSyntaxKind::Preprocessor);
    preprocessorStart = std::u16string_view::npos;
  };
  while (i < line.size()) {
    const char16_t c = line[i];
    if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
      flushPreprocessor(i);
      Add(spans, i, line.size(), TSyntaxKind::Comment);
      i = line.size();
      break;
    }
    if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'*') {
      flushPreprocessor(i);
      const size_t close = line.find(u"*/", i + 2);
      if (close == std::u16string_view::npos) {
        Add(spans, i, line.size(), TSyntaxKind::Comment);
        state = InBlockComment;
        i = line.size();
        break;
      }
      Add(spans, i, close + 2, TSyntaxKind::Comment);
      i = close + 2;
      continue;
    }
    // Inside a preprocessor line nothing else is classified, so strings, numbers and keywords stay
    // within the one span.
    if (preprocessorStart != std::u16string_view::npos) {
      ++i;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      const size_t end = StringEnd(line, i, true);
      Add(spans, i, end, TSyntaxKind::String);
      i = end;
    } else if (IsDigit(c) || (c == u'.' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
      size_t end = i + 1;
      while (end < line.size() && (IsCIdentChar(line[end]) || line[end] == u'.')) ++end;
      Add(spans, i, end, TSyntaxKind::Number);
      i = end;
    } else if (IsCIdentStart(c)) {
      size_t end = i + 1;
      while (end < line.size() && IsCIdentChar(line[end])) ++end;
      const std::string word = Ascii(line.substr(i, end - i), false);
      if (CKeywords.count(word))
        Add(spans, i, end, TSyntaxKind::Keyword);
      else if (CTypes.count(word))
        Add(spans, i, end, TSyntaxKind::Type);
      i = end;
    } else {
      ++i;
    }
  }
  flushPreprocessor(line.size());
  // Sorted by start, so callers get the spans left to right.
  std::sort(spans.begin(), spans.end(), [](const TSyntaxSpan& a, const TSyntaxSpan& b) { return a.Start < b.Start; });
  if (endState) *endState = state;
  return spans;
}

}  // namespace

TSyntaxLanguage LanguageOfFile(std::string_view path) {
  // The extension is compared in uppercase with its dot, so "main.a51" is Asm; any other extension
  // gives None.
  const std::string ext = UpperCaseExtension(path);
  if (ext == ".ASM" || ext == ".A51" || ext == ".INC" || ext == ".S" || ext == ".SRC") return TSyntaxLanguage::Asm;
  if (ext == ".C" || ext == ".H") return TSyntaxLanguage::C;
  return TSyntaxLanguage::None;
}

std::vector<TSyntaxSpan> HighlightLine(TSyntaxLanguage language, std::u16string_view line, int state, int* endState) {
  switch (language) {
    case TSyntaxLanguage::Asm:
      // Assembler keeps no state across lines, so the end state is always 0. A null endState is
      // allowed here and in CLine.
      if (endState) *endState = 0;
      return AsmLine(line);
    case TSyntaxLanguage::C:
      return CLine(line, state, endState);
    case TSyntaxLanguage::None:
      break;
  }
  // No language gives no spans and end state 0.
  if (endState) *endState = 0;
  return {};
}

}  // namespace wb51
