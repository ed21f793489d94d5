#pragma once
// Paths and whole-file reading shared by the loaders and the build. The
// engine passes file names around as UTF-8 text on every platform.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wb51 {

// A UTF-8 file name as a path (on Windows the name is not taken as ANSI).
std::filesystem::path PathFromUtf8(std::string_view name);
// A path as UTF-8 text.
std::string PathToUtf8(const std::filesystem::path& path);

// The whole content of a file, or nullopt when it cannot be opened or read
// (a directory is not a file to read).
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);
// The same for a UTF-8 file name; an empty name reads nothing.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace wb51
