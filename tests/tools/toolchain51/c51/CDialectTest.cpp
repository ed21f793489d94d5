// The C51 dialect rewritten for SDCC: every construct lab programs use,
// line numbers kept, and the errors of declarations SDCC cannot take.
#include <gtest/gtest.h>

#include <algorithm>

#include "CDialect.h"

namespace wb51::c51 {
namespace {

// Makes the translator's spacing irrelevant to the comparison: each run of spaces or tabs becomes
// one space, and blanks at the start of the text or of a line are dropped.
std::string Squeeze(const std::string& s) {
  // Blanks do not matter for SDCC; compare with runs of blanks made one.
  std::string out;
  for (char c : s) {
    bool blank = c == ' ' || c == '\t';
    // A blank is skipped when the text so far is empty or already ends in a space or newline, so
    // "a  \t b" keeps a single space.
    if (blank && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
    out.push_back(blank ? ' ' : c);
  }
  // A second pass drops a space that comes right before a newline, ';', ')' or the end, so "int x
  // ;" and "f(a )" compare as "int x;" and "f(a)".
  std::string trimmed;
  for (size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == ' ' && (i + 1 == out.size() || out[i + 1] == '\n' || out[i + 1] == ';' || out[i + 1] == ')')))
      trimmed.push_back(out[i]);
  return trimmed;
}

// Each call builds a fresh translator that knows only P1 at 0x90 and PSW at 0xD0. Diagnostics go
// to the caller's vector when one is given, and otherwise to a local vector that is thrown away.
std::string Translate(const std::string& text, std::vector<TDiagnostic>* diags = nullptr) {
  TDialectTranslator t;
  t.Sfrs["P1"] = 0x90;
  t.Sfrs["PSW"] = 0xD0;
  std::vector<TDiagnostic> local;
  return Squeeze(t.Translate(text, "lab.c", diags ? *diags : local));
}

// An sbit address is the sfr's address plus the bit, so PSW^7 gives 0xD0 + 7 = 0xD7. The sfr16
// case expects 0xCD, the next address, as the high byte above 0xCC. An _at_ address moves in front
// of the declaration as __at(...).
TEST(CDialect, DeclarationsAndKeywords) {
  struct {
    const char* In;
    const char* Out;
  } const cases[] = {
      {"sfr P0 = 0x80;", "__sfr __at(0x80) P0;"},
      {"sfr16 T2 = 0xCC;", "__sfr16 __at(0xCDCC) T2;"},
      {"sbit LED = P1^0;", "__sbit __at(0x90) LED;"},
      {"sbit CY = PSW ^ 7;", "__sbit __at(0xD7) CY;"},
      {"sbit KEY = 0xB2;", "__sbit __at(0xB2) KEY;"},
      {"sbit F3 = 0x20^3;", "__sbit __at(0x03) F3;"},
      {"bit flag;", "__bit flag;"},
      {"static bit f(void) { return 1; }", "static __bit f(void) { return 1; }"},
      {"unsigned char data a; char idata b; int xdata c; int pdata d;",
       "unsigned char __data a; char __idata b; int __xdata c; int __pdata d;"},
      {"unsigned char code tab[] = {1, 2};", "unsigned char __code tab[] = {1, 2};"},
      {"char xdata * data p;", "char __xdata * __data p;"},
      {"unsigned char x _at_ 0x30;", "__at(0x30) unsigned char x;"},
      {"int f(void) { return 1; } unsigned char xdata buf[4] _at_ 0x8000;",
       "int f(void) { return 1; } __at(0x8000) unsigned char __xdata buf[4];"},
      {"void isr(void) interrupt 1 using 2 { }", "void isr(void) __interrupt(1) __using(2) { }"},
      {"void isr(void) interrupt 3 { }", "void isr(void) __interrupt(3) { }"},
      {"int f(int n) reentrant;", "int f(int n) __reentrant;"},
      {"int f(int n) small reentrant;", "int f(int n) __reentrant;"},
      // Words that only look like the dialect's stay as they are.
      {"int bitmask, xdata_buf, codes; char *s = \"bit data code\"; /* sfr P3 = 1; */",
       "int bitmask, xdata_buf, codes; char *s = \"bit data code\"; /* sfr P3 = 1; */"},
      {"int small = 1, large;", "int small = 1, large;"},
      {"#define BUF xdata\nBUF int q;", "#define BUF __xdata\nBUF int q;"},
      {"#pragma SMALL\n#pragma OT(6)\nint a;", "\n\nint a;"},
      {"#pragma save\nint a;", "#pragma save\nint a;"},
  };
  // Both sides are squeezed, so only tokens and line breaks are compared.
  for (const auto& c : cases) EXPECT_EQ(Translate(c.In), c.Out) << c.In;
}

// K1 resolves through the macro KEYS to P3, which is declared earlier in the same text and not in
// Sfrs: 0xB0 + 2 = 0xB2.
TEST(CDialect, SbitOfAMacroAndOfAnSfrDeclaredInTheSameText) {
  EXPECT_EQ(Translate("sfr P3 = 0xB0;\n#define KEYS P3\nsbit K1 = KEYS^2;"),
            "__sfr __at(0xB0) P3;\n#define KEYS P3\n__sbit __at(0xB2) K1;");
}

TEST(CDialect, LinesStayWhereTheyWere) {
  const std::string in =
      "sfr P2 = 0xA0;\n"
      "sbit A = P2^1;\r\n"
      "unsigned char x\n"
      "   _at_ 0x40;\n"
      "#pragma asm\n"
      "  MOV A,#'x' ; it's a quote\n"
      "#pragma endasm\n"
      "void f(void)\n  interrupt 2\n{ }\n";
  TDialectTranslator t;
  std::vector<TDiagnostic> diags;
  const std::string out = t.Translate(in, "lab.c", diags);
  EXPECT_TRUE(diags.empty());
  // The output must have as many newlines as the input, so SDCC's line numbers match the source.
  // The "\r\n" line counts once here.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(in.begin(), in.end(), '\n'));
  // The assembler block is kept, coded so that neither the preprocessor
  // nor SDCC reads it.
  EXPECT_NE(out.find("__asm\n" + std::string(UserAsmMarker) + " 0x"), std::string::npos);
  EXPECT_NE(out.find("\n__endasm;\n"), std::string::npos);
  // The quote inside the assembler block must not appear as plain text; it is kept only in the
  // coded form after UserAsmMarker.
  EXPECT_EQ(out.find("it's"), std::string::npos);
}

TEST(CDialect, IncludesAreHandedToTheResolver) {
  TDialectTranslator t;
  std::vector<std::pair<std::string, bool>> asked;
  // A name the resolver knows comes back as a quoted path; gone.h returns nullopt, and its
  // directive is left unchanged.
  t.ResolveInclude = [&](const std::string& name, bool angled, int) -> std::optional<std::string> {
    asked.emplace_back(name, angled);
    if (name == "gone.h") return std::nullopt;
    return "/scratch/" + name;
  };
  std::vector<TDiagnostic> diags;
  const std::string out =
      t.Translate("#include <REG51.H>\n#  include \"calc.h\" // c\n#include \"gone.h\"\n#include HDR\n", "a.c", diags);
  // An angled include is rewritten in quoted form, and the trailing comment after calc.h survives.
  EXPECT_EQ(out,
            "#include \"/scratch/REG51.H\"\n#include \"/scratch/calc.h\" // c\n#include \"gone.h\"\n#include HDR\n");
  // Only the three directives with a literal name reach the resolver; "#include HDR" names a macro
  // and is never asked about.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0].second);
  // The second element records whether the name was written in angle brackets.
  EXPECT_FALSE(asked[1].second);
}

TEST(CDialect, DeclarationsSdccCannotTakeAreErrorsAtTheirLine) {
  struct {
    const char* In;
    int Line;
  } const cases[] = {
      {"int a;\nsbit X = P4^1;", 2},           // P4 was never declared
      {"\n\nsbit X = P1^9;", 3},               // no bit 9
      {"sbit X = 0x91^1;", 1},                 // 91H is not bit-addressable
      {"sfr Q = 0x20;", 1},                    // not an SFR address
      {"sfr = 0x80;", 1},                      // no name
      {"int x _at_ ;", 1},                     // no address
      {"void f(void) interrupt { }", 1},       // no number
      {"#pragma asm\nNOP\n", 1},               // no endasm
      {"sbit X = flags^1;", 1},                // a bdata variable: not supported
      {"int a;\nchar *s = \"abc\nint b;", 2},  // an open string: SDCC would hang on it
      {"#define M \"abc\nint b;", 1},
  };
  for (const auto& c : cases) {
    std::vector<TDiagnostic> diags;
    Translate(c.In, &diags);
    ASSERT_FALSE(diags.empty()) << c.In;
    EXPECT_TRUE(diags[0].Error) << c.In;
    EXPECT_EQ(diags[0].Line, c.Line) << c.In;
  }
}

TEST(CDialect, GarbageNeverBreaksTheTranslation) {
  // Unclosed comments, strings and directives, NULs and high bytes.
  static const char binary[] = "\0\xff\xfe sfr \x80 = 0x80;";
  const std::string inputs[] = {
      std::string("/* never closed"),
      std::string("\"open string\nsbit"),
      std::string("#define X \\"),
      std::string("sfr"),
      std::string("sbit X ="),
      std::string("_at_"),
      std::string("interrupt using reentrant"),
      std::string(binary, sizeof binary - 1),
      std::string("#pragma asm"),
      std::string("#"),
      std::string("'"),
  };
  for (const std::string& in : inputs) {
    TDialectTranslator t;
    std::vector<TDiagnostic> diags;
    std::string out = t.Translate(in, "x.c", diags);
    // Only the line count is asserted here; the translation may report anything, but it must
    // return and keep the lines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(in.begin(), in.end(), '\n'));
  }
}

// The results follow C rules. A leading 0 means octal, so "0220" is 2*64 + 2*8 = 144 = 0x90. "0b"
// means binary, and u/UL suffixes are accepted.
TEST(CDialect, CIntegers) {
  EXPECT_EQ(ParseCInteger("0x90"), 0x90u);
  EXPECT_EQ(ParseCInteger("0XCCu"), 0xCCu);
  EXPECT_EQ(ParseCInteger("144"), 144u);
  EXPECT_EQ(ParseCInteger("0220"), 0x90u);
  EXPECT_EQ(ParseCInteger("0b101"), 5u);
  EXPECT_EQ(ParseCInteger("100000UL"), 100000u);
  // nullopt comes back for a prefix with no digits, for 9 in an octal number, for a value needing
  // 33 bits, and for a name.
  EXPECT_EQ(ParseCInteger("0x"), std::nullopt);
  EXPECT_EQ(ParseCInteger("09"), std::nullopt);
  EXPECT_EQ(ParseCInteger("0x1FFFFFFFF"), std::nullopt);
  EXPECT_EQ(ParseCInteger("P1"), std::nullopt);
}

}  // namespace
}  // namespace wb51::c51
