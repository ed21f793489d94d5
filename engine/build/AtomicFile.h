#pragma once
// Whole-file reading and crash-safe whole-file writing for the settings and
// project files.
#include <optional>
#include <string>
#include <string_view>

namespace wb51 {

// The file's bytes, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes bytes to a temporary file in the same directory and renames it
// over path, so the old file stays intact when anything fails (full disk,
// crash). A symbolic link at path is followed: its target is replaced. An
// existing file keeps its permission bits. False on any failure; the
// temporary file is removed then.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace wb51
