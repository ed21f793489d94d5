#pragma once
// File-name helpers of the build: base names, extension replacement and
// quoting for the batch file. A path separator is "/" everywhere and, on
// Windows, also "\" and the drive colon.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/FileBytes.h"

namespace wb51 {

#ifdef _WIN32
constexpr char NativeSeparator = '\\';
#else
constexpr char NativeSeparator = '/';
#endif

bool IsPathSeparator(char c);

// The extension: everything from the last "." after the last separator
// (empty when there is none).
std::string ExtractExt(std::string_view path);
std::string UpperExt(std::string_view path);  // ExtractExt upper-cased (ASCII)
// path with its extension replaced by ext (ext includes the dot).
std::string ChangeExt(std::string_view path, std::string_view ext);
// File name without directory and without extension.
std::string BaseName(std::string_view path);
// The directory part without the trailing separator ("" for a bare name).
std::string ExtractDir(std::string_view path);
// dir + separator + name; name alone when dir is empty.
std::string JoinPath(std::string_view dir, std::string_view name);

// A word of a tool command line: wrapped in double quotes when it contains
// a blank or a tab, so it stays one argument; otherwise unchanged.
std::string QuoteIfBlank(std::string_view word);

// The path as given when that file exists; otherwise the same path with
// its extension in upper and then in lower case, when such a file exists
// (tools on case-sensitive file systems do not agree on the case of the
// files they derive). Falls back to the path as given.
std::string ResolveExtensionCase(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace wb51
