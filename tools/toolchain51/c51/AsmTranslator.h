#pragma once
// SDCC's assembler text (the sdas dialect) rewritten in the A51 dialect, so
// that A51 turns a compiled C module into a relocatable object of the
// common format:
//   - SDCC's areas become A51 segments (?PR?M code, ?CO?M constants,
//     ?DT?M data, ?ID?M idata, ?BI?M bits, ?XD?M xdata, ...); the static
//     initialisation code of every module goes into the one joined segment
//     ?C_INITSEG, which the start-up code runs before main;
//   - SDCC's interrupt vector table and start-up jumps are left out: the
//     module defining main jumps from 0000H to the start-up code, each
//     interrupt function gets its own vector (as C51 programs expect);
//   - numbers, operators, local labels ("00105$") and register names
//     ("ar7") take the A51 spelling; .globl becomes PUBLIC or a typed EXTRN;
//   - SDCC's debug labels (C$main.c$12$..., G$x$..., Lmain.f$i$...) become
//     marker labels ?D<n> whose meaning the caller keeps, to write C line
//     numbers, functions and typed symbols into the object.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "objcode/CdbReader.h"

namespace wb51::c51 {

struct TMarker {
  enum TKind : uint8_t { Line, FuncBegin, FuncEnd, Symbol } Kind = Line;
  int CLine = 0;         // Line: line of the C source
  std::string Key;       // Symbol: the debug key ("G$x$0_0$0")
  std::string Function;  // FuncBegin/FuncEnd: the C name
};

struct TAbsoluteSymbol {
  std::string Key;  // the debug key
  uint32_t Value = 0;
};

struct TAsmInput {
  std::string ModuleName;               // NAME of the module and part of its segment names
  std::string CFileName;                // the C file as SDCC names it in line labels ("main.c")
  int RegisterBank = 0;                 // RB(n): the bank the code assumes
  const cdb::TModule* Debug = nullptr;  // SDCC's debug records of the module (.adb)
  bool Runtime = false;                 // a run-time library module (its HOME code is kept)
};

struct TAsmOutput {
  std::string Source;                      // A51 source text, LF line ends
  std::map<std::string, TMarker> Markers;  // marker label, upper-cased -> meaning
  std::vector<TAbsoluteSymbol> Absolutes;  // debug keys with a fixed address
  std::vector<std::string> Problems;       // SDCC lines that could not be translated
  std::vector<int> CLineOfLine;            // per output line (0-based): the C line before it, or 0
  bool DefinesMain = false;
};

TAsmOutput TranslateSdccAsm(const std::string& text, const TAsmInput& input);

// Names of the start-up code's segments and entry points that C modules
// refer to.
namespace startup {
inline constexpr const char* Entry = "?C_STARTUP";
inline constexpr const char* StartSegment = "?C_C51STARTUP";
inline constexpr const char* InitSegment = "?C_INITSEG";
inline constexpr const char* EndSegment = "?C_INITEND";
inline constexpr const char* CopyHelper = "?C?XINIT";    // R2:R3 code source, R4:R5 xdata target, R6:R7 count
inline constexpr const char* ClearHelper = "?C?XCLEAR";  // DPTR xdata target, R6:R7 count
}  // namespace startup

}  // namespace wb51::c51
