#pragma once
// Crash-safe whole-file writing for the settings and project files; whole-file
// reading comes with common/FileBytes.h.
#include <optional>
#include <string>
#include <string_view>

#include "common/FileBytes.h"

namespace wb51 {

// Writes bytes to a temporary file in the same directory and renames it
// over path, so the old file stays intact when anything fails (full disk,
// crash). A symbolic link at path is followed: its target is replaced. An
// existing file keeps its permission bits. False on any failure; the
// temporary file is removed then.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace wb51
