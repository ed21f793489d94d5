#pragma once
// Loading a program file with its debug information, the way the
// workbench's load command does, for "wb51 info" and "wb51 lines".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Host.h"
#include "mcu/Cpu.h"
#include "objcode/Omf.h"

namespace wb51::cli {

struct TLoadedProgram {
  std::unique_ptr<TCPU> Cpu = std::make_unique<TCPU>();
  TConsoleHost Host;
  TOmf Omf{*Cpu, Host};
  // Set when a source or listing file of the object could not be opened;
  // the tree then holds what was loaded up to that point.
  std::optional<std::string> SourceError;
};

// Loads `path` by its extension; a binary image is placed at `at` (0000H when
// absent). Returns false with a message in `error` when the file cannot be
// loaded at all.
bool LoadProgramWithDebugInfo(const std::string& path, std::optional<uint16_t> at, TLoadedProgram& program,
                              std::string& error);

// The common body of the sub-commands that report on a program file
// ("wb51 <command> FILE [--at ADDR]"): parses the arguments, loads the file
// and hands it to `print`. A source file that could not be opened is
// reported after printing what was loaded, with exit code 1.
int RunOnLoadedProgram(const std::string& command, const std::vector<std::string>& argv,
                       const std::function<void(const TLoadedProgram&)>& print);

}  // namespace wb51::cli
