// wb51 lines: the line tables of a program file. For each module one line
//   MODULE name source-type CodeBegin CodeEnd
// (source type ASM, C or NONE; an empty name is printed as "-"), then
//   LINE n hhhh
// for each source line n that has code at address hhhh.
#include <cstdio>

#include "Args.h"
#include "Command.h"
#include "ProgramLoad.h"

namespace wb51::cli {

namespace {

int RunLines(const std::vector<std::string>& argv) {
  auto fail = [](const std::string& message, int code) {
    std::fprintf(stderr, "wb51 lines: %s\n", message.c_str());
    return code;
  };
  TArgs args;
  std::string error;
  if (!args.Parse(argv, {"at"}, error)) return fail(error, ExitUsage);
  if (args.Positional().size() != 1) return fail("expected exactly one FILE argument", ExitUsage);
  std::optional<uint16_t> at;
  if (!args.Address("at", at, error)) return fail(error, ExitUsage);

  TLoadedProgram program;
  if (!LoadProgramWithDebugInfo(args.Positional()[0], at, program, error)) return fail(error, ExitFailed);
  for (const auto& module : program.Omf.Modules) {
    const char* type = module->SourceType == stNone ? "NONE" : SourceTypeText(module->SourceType);
    std::printf("MODULE %s %s %04X %04X\n", module->Name.empty() ? "-" : module->Name.c_str(), type,
                unsigned{module->CodeBegin}, unsigned{module->CodeEnd});
    const auto& lines = module->Lines.Items();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] != -1) std::printf("LINE %zu %04X\n", i + 1, static_cast<unsigned>(lines[i]));
  }
  if (program.SourceError) return fail(*program.SourceError, ExitFailed);
  return ExitOk;
}

const TCommandRegistrar registrar({"lines", "lines FILE [--at ADDR]",
                                   RunLines});

}  // namespace

}  // namespace wb51::cli
