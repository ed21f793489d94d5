// wb51 info: prints the load information of a program file: names, code
// ranges, every symbol and every source line with its address.
#include <cstdio>

#include "Command.h"
#include "ProgramLoad.h"
#include "objcode/LoadInfo.h"

namespace wb51::cli {

namespace {

int RunInfo(const std::vector<std::string>& argv) {
  return RunOnLoadedProgram("info", argv, [](const TLoadedProgram& program) {
    for (const std::string& line : LoadInfoLines(program.Omf)) std::printf("%s\n", line.c_str());
  });
}

const TCommandRegistrar Registrar({"info", "info FILE [--at ADDR]", RunInfo});

}  // namespace

}  // namespace wb51::cli
