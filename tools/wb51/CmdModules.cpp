// wb51 modules: the module browser's tree of a program file: modules,
// functions, do-blocks and symbols with their space and type, one per line.
#include <cstdio>

#include "Command.h"
#include "ProgramLoad.h"
#include "objcode/ModuleTree.h"

namespace wb51::cli {

namespace {

int RunModules(const std::vector<std::string>& argv) {
  return RunOnLoadedProgram("modules", argv, [](const TLoadedProgram& program) {
    for (const std::string& line : ModuleTreeLines(program.Omf)) std::printf("%s\n", line.c_str());
  });
}

const TCommandRegistrar Registrar({"modules", "modules FILE [--at ADDR]", RunModules});

}  // namespace

}  // namespace wb51::cli
