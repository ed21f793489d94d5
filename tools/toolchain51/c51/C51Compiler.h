#pragma once
// One run of C51: the C51 dialect translated, compiled by SDCC, its
// assembler text translated and assembled by A51, the object rewritten as
// a C module, the listing written.
#include <string>

#include "C51Options.h"

namespace wb51::c51 {

enum class TSourceKind {
  Dialect,  // a C51 program (the default)
  SdccC,    // C as SDCC reads it (the run-time library's sources)
  SdccAsm,  // SDCC's assembler text (the run-time library's .asm sources)
};

struct TCompileEnvironment {
  std::string ProgramFolder;  // where C51 runs from: A51 beside it, inc/ below it
  std::string Sdcc;           // the SDCC program; empty: looked up
  std::string IncludePath;    // C51INC
  TSourceKind Kind = TSourceKind::Dialect;
};

struct TCompileTimes {
  double SdccSeconds = 0;
  double TotalSeconds = 0;
};

// Returns the exit code: 0 without errors, 1 with errors, 2 when the
// source cannot be read.
int Compile(const TC51Options& options, const TCompileEnvironment& env, TCompileTimes* times = nullptr);

}  // namespace wb51::c51
