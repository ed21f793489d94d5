#pragma once
// Loading a program file into the target image for the command line. All
// file loading of wb51 goes through LoadImageForCli.
#include <cstdint>
#include <optional>
#include <string>

#include "mcu/Cpu.h"

namespace wb51::cli {

// The program-memory addresses the loaded file covered.
struct TLoadedRange {
  uint16_t Start = 0;   // first loaded address
  uint32_t Length = 0;  // number of bytes (0 for an empty file)
  uint16_t Last() const { return static_cast<uint16_t>(Start + (Length ? Length - 1 : 0)); }
};

// Loads `path` into cpu.Code with the workbench's loaders. Intel HEX (".hex",
// ".ihx") and OMF-51 objects (".omf", ".o", ".obj") by their readers
// (extension compared upper-cased); any other file is a raw binary image,
// placed at `at` (default 0000H) under the loader's rule that it ends below
// FFFFH. The range is the loaded code range. On failure returns false with
// a one-line message in `error` and leaves cpu.Code untouched.
bool LoadImageForCli(const std::string& path, std::optional<uint16_t> at, TCPU& cpu, TLoadedRange& range,
                     std::string& error);

}  // namespace wb51::cli
