// The classes of the editor's syntax highlighting.
#include <gtest/gtest.h>

#include <string>

#include "editor/SourceSyntaxModel.h"

using namespace wb51;

namespace {

using K = TSyntaxKind;

// The spans of a line as (text, kind) pairs, easy to read in a failure.
std::vector<std::pair<std::u16string, K>> Pieces(TSyntaxLanguage language, std::u16string_view line, int state = 0,
                                                 int* endState = nullptr) {
  // Span Start and Length index into the line; passing state in and endState out lets consecutive
  // lines be highlighted as one sequence.
  std::vector<std::pair<std::u16string, K>> pieces;
  for (const TSyntaxSpan& s : HighlightLine(language, line, state, endState))
    pieces.emplace_back(std::u16string(line.substr(s.Start, s.Length)), s.Kind);
  return pieces;
}

// Non-ASCII characters print as "?" and kinds as their integer value, so a failure message stays
// plain ASCII.
std::string Dump(const std::vector<std::pair<std::u16string, K>>& pieces) {
  std::string out;
  for (const auto& [text, kind] : pieces) {
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    out += "/" + std::to_string(static_cast<int>(kind)) + " ";
  }
  return out;
}

}  // namespace

// Only classified pieces get spans. Blanks, commas, "#", "@", the label's colon and plain symbols
// such as LOOP, TABLE and COUNT get none. A word counts as a label only before a colon, so COUNT
// before EQU has no span. A ";" inside quotes stays in the string. The $INCLUDE directive runs up
// to the comment, its trailing blank included. An unclosed quote runs to the line's end, and an
// empty line has no spans.
TEST(SourceSyntax, AssemblerLines) {
  struct TCase {
    const char16_t* Line;
    std::vector<std::pair<std::u16string, K>> Pieces;
  };
  const TCase cases[] = {
      {u"LOOP:   MOV  A,#0FFH   ; 延时",
       {{u"LOOP", K::Label},
        {u"MOV", K::Mnemonic},
        {u"A", K::Register},
        {u"0FFH", K::Number},
        {u"; 延时", K::Comment}}},
      {u"\tdjnz r7, loop", {{u"djnz", K::Mnemonic}, {u"r7", K::Register}}},
      {u"        ORG 0000H", {{u"ORG", K::Directive}, {u"0000H", K::Number}}},
      {u"MSG:    DB 'a;b', \"x\" ; c",
       {{u"MSG", K::Label}, {u"DB", K::Directive}, {u"'a;b'", K::String}, {u"\"x\"", K::String}, {u"; c", K::Comment}}},
      {u"$INCLUDE (REG51.INC) ; sfr", {{u"$INCLUDE (REG51.INC) ", K::Directive}, {u"; sfr", K::Comment}}},
      {u"  MOVX @DPTR,A", {{u"MOVX", K::Mnemonic}, {u"DPTR", K::Register}, {u"A", K::Register}}},
      {u"  SETB TR0", {{u"SETB", K::Mnemonic}, {u"TR0", K::Register}}},
      {u"COUNT EQU 30H", {{u"EQU", K::Directive}, {u"30H", K::Number}}},
      {u"  MOV A, #HIGH(TABLE)", {{u"MOV", K::Mnemonic}, {u"A", K::Register}, {u"HIGH", K::Directive}}},
      {u"  DB 'open", {{u"DB", K::Directive}, {u"'open", K::String}}},
      {u"", {}},
  };
  // Each assembler line starts from state 0 without an end state, so no case depends on another.
  for (const TCase& c : cases) {
    const auto pieces = Pieces(TSyntaxLanguage::Asm, c.Line);
    EXPECT_EQ(pieces, c.Pieces) << Dump(pieces);
  }
}

TEST(SourceSyntax, CLinesAndCommentsOverSeveralLines) {
  int state = 0;
  // State is read and written by the same variable, so each call continues where the previous line
  // ended.
  auto line = [&](std::u16string_view text) { return Pieces(TSyntaxLanguage::C, text, state, &state); };
  // The whole preprocessor line up to "//" is one span, the blank before the comment included.
  EXPECT_EQ(
      line(u"#include <reg51.h> // sfr"),
      (std::vector<std::pair<std::u16string, K>>{{u"#include <reg51.h> ", K::Preprocessor}, {u"// sfr", K::Comment}}));
  // The 8051 extensions sbit and xdata are keywords, unsigned is a keyword but char a type; in
  // "P1^0" only the 0 gets a span, and state returns to 0 at the line's end.
  EXPECT_EQ(line(u"sbit LED = P1^0; unsigned char xdata buf[16];"),
            (std::vector<std::pair<std::u16string, K>>{{u"sbit", K::Keyword},
                                                       {u"0", K::Number},
                                                       {u"unsigned", K::Keyword},
                                                       {u"char", K::Type},
                                                       {u"xdata", K::Keyword},
                                                       {u"16", K::Number}}));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(line(u"int x; /* a comment"),
            (std::vector<std::pair<std::u16string, K>>{{u"int", K::Type}, {u"/* a comment", K::Comment}}));
  EXPECT_EQ(state, InBlockComment);
  // Inside the open comment the whole line, quotes included, is one comment span and no string
  // starts.
  EXPECT_EQ(line(u"   still \"not a string\""),
            (std::vector<std::pair<std::u16string, K>>{{u"   still \"not a string\"", K::Comment}}));
  EXPECT_EQ(state, InBlockComment);
  EXPECT_EQ(line(u"end */ return \"a\\\"b\"; 'c'"),
            (std::vector<std::pair<std::u16string, K>>{
                {u"end */", K::Comment}, {u"return", K::Keyword}, {u"\"a\\\"b\"", K::String}, {u"'c'", K::String}}));
  EXPECT_EQ(state, 0);
  // The interrupt and using words of the C51 dialect are keywords; the numbers after them are
  // Number spans.
  EXPECT_EQ(line(u"void isr(void) interrupt 1 using 2 { }"),
            (std::vector<std::pair<std::u16string, K>>{{u"void", K::Type},
                                                       {u"void", K::Type},
                                                       {u"interrupt", K::Keyword},
                                                       {u"1", K::Number},
                                                       {u"using", K::Keyword},
                                                       {u"2", K::Number}}));
  // A comment closed on its own line leaves the state normal.
  EXPECT_EQ(line(u"/* one */ x = 0x1F;"),
            (std::vector<std::pair<std::u16string, K>>{{u"/* one */", K::Comment}, {u"0x1F", K::Number}}));
  EXPECT_EQ(state, 0);
}

TEST(SourceSyntax, LanguageByExtension) {
  EXPECT_EQ(LanguageOfFile("/w/MAIN.ASM"), TSyntaxLanguage::Asm);
  EXPECT_EQ(LanguageOfFile("/w/x.a51"), TSyntaxLanguage::Asm);
  EXPECT_EQ(LanguageOfFile("C:\\WORK\\Untitled.asm"), TSyntaxLanguage::Asm);
  EXPECT_EQ(LanguageOfFile("/w/prog.c"), TSyntaxLanguage::C);
  EXPECT_EQ(LanguageOfFile("/w/reg51.H"), TSyntaxLanguage::C);
  EXPECT_EQ(LanguageOfFile("/w/P.M51"), TSyntaxLanguage::None);
  EXPECT_EQ(LanguageOfFile("/w.asm/readme"), TSyntaxLanguage::None);
  EXPECT_TRUE(HighlightLine(TSyntaxLanguage::None, u"MOV A,#1").empty());
}
