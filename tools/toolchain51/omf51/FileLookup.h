#pragma once
// Files of the tool chain. Lab sources come from Windows, where file names
// ignore letter case: "$INCLUDE(reg.inc)" meets "REG.INC", L51's "X.OMF"
// meets OH51's "X.omf". On systems with case-sensitive names a file that
// does not exist as named is looked for with every path component compared
// without regard to ASCII letter case.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb51::omf51 {

namespace fs = std::filesystem;

// A path from a command-line or source text (bytes as given; back slashes
// are separators too on systems that do not use them).
fs::path PathFromText(std::string_view text);

// The existing regular file that path names, ignoring letter case where
// the file system does not; nullopt when there is none.
std::optional<fs::path> FindFile(const fs::path& path);

// The first existing file name in dirs (in order; an empty entry means the
// current directory); a name with a directory part is tried as given only.
std::optional<fs::path> FindFileIn(const std::string& name, const std::vector<fs::path>& dirs);

// The folders of a search-path text (separated by ";" and, off Windows,
// also ":").
std::vector<fs::path> SplitSearchPath(std::string_view text);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path);
// Writes the bytes, replacing the file; false on failure.
bool WriteFile(const fs::path& path, std::string_view bytes);
// Deletes the file when it exists; errors are ignored.
void RemoveFile(const fs::path& path);

// ASCII upper case.
std::string Upper(std::string_view s);
// The file name's extension upper-cased, with its dot ("" when none).
std::string UpperExtension(const fs::path& path);
// The file name without directory and extension.
std::string BaseNameOf(const fs::path& path);

// The folder of the running program (empty when it cannot be found).
fs::path ProgramFolder(const char* argv0);

}  // namespace wb51::omf51
