// C51: the C compiler of the bundled tool chain, a bridge to SDCC.
//   C51 MAIN.C DB OE RB(0) OT(5) SM PR(MAIN.LST) OJ(MAIN.o)
// Options of its own, before the source:
//   --keep      keep the scratch folder (translated C, SDCC's and A51's files)
//   --times     print SDCC's and C51's times to standard error
//   --sdcc-c    the source is C as SDCC reads it (the run-time library)
//   --sdcc-asm  the source is SDCC's assembler text (the run-time library)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "C51Compiler.h"
#include "C51Options.h"
#include "omf51/FileLookup.h"

int main(int argc, char** argv) {
  using namespace wb51::c51;
  TCompileEnvironment env;
  env.ProgramFolder = wb51::omf51::ProgramFolder(argc > 0 ? argv[0] : nullptr).string();
  if (const char* inc = std::getenv("C51INC")) env.IncludePath = inc;
  bool keep = false, times = false;
  std::vector<char*> rest{argc > 0 ? argv[0] : const_cast<char*>("C51")};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--keep")
      keep = true;
    else if (a == "--times")
      times = true;
    else if (a == "--sdcc-c")
      env.Kind = TSourceKind::SdccC;
    else if (a == "--sdcc-asm")
      env.Kind = TSourceKind::SdccAsm;
    else
      rest.push_back(argv[i]);
  }
  TC51Options options;
  std::string error;
  if (!ParseC51Options(static_cast<int>(rest.size()), rest.data(), options, error)) {
    std::fprintf(stderr, "C51: %s\n", error.c_str());
    return 2;
  }
  options.KeepScratch = keep;
  TCompileTimes t;
  int code = Compile(options, env, &t);
  if (times)
    std::fprintf(stderr, "C51 %s: SDCC %.0f ms, C51 in all %.0f ms\n", options.Source.c_str(), t.SdccSeconds * 1000,
                 t.TotalSeconds * 1000);
  return code;
}
