// wb51 lines: the line tables of a program file. For each module one line
//   MODULE name source-type CodeBegin CodeEnd
// (source type ASM, C or NONE; an empty name is printed as "-"), then
//   LINE n hhhh
// for each source line n that has code at address hhhh.
#include <cstdio>

#include "Command.h"
#include "ProgramLoad.h"

namespace wb51::cli {

namespace {

int RunLines(const std::vector<std::string>& argv) {
  return RunOnLoadedProgram("lines", argv, [](const TLoadedProgram& program) {
    for (const auto& module : program.Omf.Modules) {
      const char* type = module->SourceType == stNone ? "NONE" : SourceTypeText(module->SourceType);
      std::printf("MODULE %s %s %04X %04X\n", module->Name.empty() ? "-" : module->Name.c_str(), type,
                  unsigned{module->CodeBegin}, unsigned{module->CodeEnd});
      const auto& lines = module->Lines.Items();
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != -1) std::printf("LINE %zu %04X\n", i + 1, static_cast<unsigned>(lines[i]));
    }
  });
}

const TCommandRegistrar Registrar({"lines", "lines FILE [--at ADDR]", RunLines});

}  // namespace

}  // namespace wb51::cli
