#pragma once
// The C51 dialect of lab programs rewritten as the C that SDCC compiles:
//   sfr P1 = 0x90;            ->  __sfr __at(0x90) P1;
//   sfr16 T2 = 0xCC;          ->  __sfr16 __at(0xCDCC) T2;
//   sbit LED = P1^0;          ->  __sbit __at(0x90) LED;
//   bit data idata xdata pdata code bdata reentrant
//                             ->  __bit __data __idata __xdata __pdata __code __data __reentrant
//   int x _at_ 0x30;          ->  __at(0x30) int x;
//   void f(void) interrupt 1 using 2
//                             ->  void f(void) __interrupt(1) __using(2)
//   #pragma asm ... endasm    ->  __asm ... __endasm; (the lines kept for the assembler)
//   other #pragma lines of the dialect are dropped.
// The rewrite keeps every line where it was, so SDCC's line numbers are the
// source's. #include lines are handed to a resolver that may name another
// file (the translated copy of a header).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wb51::c51 {

struct TDiagnostic {
  bool Error = true;
  int Number = 0;    // C51 message number
  std::string File;  // the file as the user knows it
  int Line = 0;      // 1-based line in File
  std::string Text;
};

// Marks the lines of a #pragma asm block in the generated assembler text:
// the line after this comment is the user's own, in the A51 dialect.
inline constexpr const char* UserAsmMarker = ";#C51USER";

class TDialectTranslator {
 public:
  // Given the name written in an #include and whether it was in <>, the
  // text to write instead (a path), or nullopt to keep the line.
  std::function<std::optional<std::string>(const std::string& name, bool angled, int line)> ResolveInclude;

  // Byte addresses of the sfr declared so far (all files of one compile,
  // in the order the preprocessor meets them).
  std::map<std::string, uint32_t> Sfrs;
  // Object-like macros whose body is one token (for "sbit x = PORT^0;").
  std::map<std::string, std::string> Macros;

  // Translates the text of file; problems go to diags with file's name.
  std::string Translate(const std::string& text, const std::string& file, std::vector<TDiagnostic>& diags);
};

// The value of a C integer literal (decimal, 0x hex, 0 octal, 0b binary,
// with u/l suffixes), or nullopt.
std::optional<uint32_t> ParseCInteger(const std::string& text);

}  // namespace wb51::c51
