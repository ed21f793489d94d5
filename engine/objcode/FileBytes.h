#pragma once
// Whole-file reading for the loaders, file-name extensions, and the
// conversion of the UTF-8 file names the program passes around into paths
// the platform can open.
#include <filesystem>
#include <optional>
#include <string>

namespace wb51::omf {

// A UTF-8 file name as a path (on Windows the name is not taken as ANSI).
std::filesystem::path PathFromUtf8(const std::string& name);
// A path as UTF-8 text.
std::string PathToUtf8(const std::filesystem::path& path);

// The extension of a file name, upper-cased (ASCII): from its last "." in
// its last path component (slash or back slash separated); empty when it
// has none.
std::string UpperExtension(const std::string& fileName);

// The whole content of a regular file, or nullopt when it cannot be opened
// or read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

}  // namespace wb51::omf
