#pragma once
// What "wb51 run" gives besides the machine state: watched variables in
// the variable window's format, and memory ranges saved to files.
#include <optional>
#include <string>
#include <vector>

#include "mcu/Cpu.h"
#include "mcu/MemoryFile.h"

namespace wb51::cli {

// "--save-code FROM:TO:FILE" / "--save-xdata FROM:TO:FILE".
struct TSaveRequest {
  TMemoryArea Area = TMemoryArea::Code;
  uint16_t From = 0;
  uint16_t To = 0;  // below From: an empty file
  std::string File;
};

// Parses "FROM:TO:FILE" (hexadecimal addresses; the file name may hold
// colons of its own). False with a message in error.
bool ParseSaveRequest(const std::string& option, const std::string& text, TMemoryArea area, TSaveRequest& request,
                      std::string& error);

// Writes the range of the image to the file. False with a message in error.
bool SaveRequested(const TCPU& cpu, const TSaveRequest& request, std::string& error);

// One line per name, resolved at the image's PC against the debug
// information of the program file (loaded again for its tree). False with
// a message in error when the file's debug information cannot be read.
bool WatchLines(const std::string& path, std::optional<uint16_t> at, TCPU& cpu, const std::vector<std::string>& names,
                std::vector<std::string>& lines, std::string& error);

}  // namespace wb51::cli
