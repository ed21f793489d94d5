#pragma once
// Loading a program file with its debug information, the way the
// workbench's load command does, for "wb51 info" and "wb51 lines".
#include <memory>
#include <optional>
#include <string>

#include "common/Host.h"
#include "objcode/Omf.h"
#include "target/Cpu.h"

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

}  // namespace wb51::cli
