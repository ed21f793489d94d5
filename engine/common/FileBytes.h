#pragma once
// Paths and whole-file reading shared by the loaders and the build. The
// engine passes file names around as UTF-8 text on every platform.
#include <cstdint>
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

// The largest text file the workbench reads whole: settings and project
// files, sources, listings, maps and editor files. Larger files are refused
// with a message instead of taking memory and time without end.
constexpr std::uintmax_t MaxTextFileSize = 16u * 1024 * 1024;

// A whole file read with a size limit.
struct TFileText {
  std::optional<std::string> Bytes;  // nullopt when the file was not read
  bool TooLarge = false;             // not read because it holds more than the limit
  std::uintmax_t Size = 0;           // its size when TooLarge
  std::string Error;                 // FileTooLargeMessage when TooLarge, else empty
};

// Reads the regular file path (a UTF-8 name) whole, refusing one of more
// than limit bytes (also when it grows past the limit while being read).
// A name that is empty, missing, not a regular file or unreadable gives no
// bytes and no error text: the callers have their own words for that.
TFileText ReadTextFile(const std::string& path, std::uintmax_t limit = MaxTextFileSize);

// "文件太大（<size> 字节，上限 <limit> 字节）：<path>"
std::string FileTooLargeMessage(const std::string& path, std::uintmax_t size, std::uintmax_t limit = MaxTextFileSize);

}  // namespace wb51
