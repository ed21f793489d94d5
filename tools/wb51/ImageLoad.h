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

// Loads `path` into cpu.Code. Intel HEX (".hex", ".ihx") and OMF-51 objects
// (".omf", ".o", ".obj") are read by their loaders (extension compared
// upper-cased); the range is then the loaded code range. Any other file is a
// raw binary image, placed at `at` (default 0000H); it must fit below 10000H.
// On failure returns false with a one-line message in `error` and leaves
// cpu.Code untouched.
bool LoadImageForCli(const std::string& path, std::optional<uint16_t> at, TCPU& cpu, TLoadedRange& range,
                     std::string& error);

}  // namespace wb51::cli
