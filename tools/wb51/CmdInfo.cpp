// wb51 info: prints the load information of a program file: names, code
// ranges, every symbol and every source line with its address.
#include <cstdio>

#include "Args.h"
#include "Command.h"
#include "ProgramLoad.h"
#include "objcode/LoadInfo.h"

namespace wb51::cli {

namespace {

int RunInfo(const std::vector<std::string>& argv) {
  auto fail = [](const std::string& message, int code) {
    std::fprintf(stderr, "wb51 info: %s\n", message.c_str());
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
  for (const std::string& line : LoadInfoLines(program.Omf)) std::printf("%s\n", line.c_str());
  if (program.SourceError) return fail(*program.SourceError, ExitFailed);
  return ExitOk;
}

const TCommandRegistrar registrar({"info", "info FILE [--at ADDR]",
                                   RunInfo});

}  // namespace

}  // namespace wb51::cli
