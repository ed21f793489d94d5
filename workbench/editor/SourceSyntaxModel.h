#pragma once
// Syntax classes of the editor's highlighting, for 8051 assembler and C
// sources, one line at a time. A C block comment may run over several
// lines: each line starts in the state the line before it ended in.
#include <cstddef>
#include <string_view>
#include <vector>

namespace wb51 {

enum class TSyntaxLanguage { None, Asm, C };

// The language of a file by its extension (compared upper-cased): ".ASM",
// ".A51", ".INC", ".S", ".SRC" assembler; ".C", ".H" C; anything else none.
TSyntaxLanguage LanguageOfFile(std::string_view path);

enum class TSyntaxKind {
  Comment,
  String,
  Number,
  Mnemonic,      // assembler instruction
  Register,      // assembler register or special function register
  Directive,     // assembler directive, operator or control line ("$INCLUDE")
  Label,         // assembler label before ':'
  Keyword,       // C keyword, also the 8051 extensions (sbit, xdata, interrupt...)
  Type,          // C type name
  Preprocessor,  // C line starting with '#'
};

struct TSyntaxSpan {
  size_t Start = 0;
  size_t Length = 0;
  TSyntaxKind Kind = TSyntaxKind::Comment;
  bool operator==(const TSyntaxSpan&) const = default;
};

// Line states: 0 normal; InBlockComment inside a C comment opened on an
// earlier line.
inline constexpr int InBlockComment = 1;

// The classified pieces of one line, in order; text between them is plain.
// state: the state the line starts in; *endState (when given) receives the
// state it ends in.
std::vector<TSyntaxSpan> HighlightLine(TSyntaxLanguage language, std::u16string_view line, int state = 0,
                                       int* endState = nullptr);

}  // namespace wb51
