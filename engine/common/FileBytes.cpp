/*
 * Converts between UTF-8 names and std::filesystem paths and reads whole files into strings,
 * either without a bound or with a byte limit. ReadTextFile enforces the limit twice: once from
 * the size the file system reports before reading, and again as the bytes arrive in 64 KiB blocks,
 * so a file that grows while it is being read is still refused.
 */
#include "common/FileBytes.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace wb51 {

std::filesystem::path PathFromUtf8(std::string_view name) {
  // Building the path from a u8string makes it take the bytes as UTF-8 instead of the narrow
  // system encoding.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  std::error_code ec;
  // A directory opens as a stream on some platforms.
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return ReadFileBytes(PathFromUtf8(path));
}

std::string FileTooLargeMessage(const std::string& path, std::uintmax_t size, std::uintmax_t limit) {
  return "文件太大（" + std::to_string(size) + " 字节，上限 " + std::to_string(limit) + " 字节）：" + path;
}

TFileText ReadTextFile(const std::string& path, std::uintmax_t limit) {
  TFileText result;
  if (path.empty()) return result;
  const std::filesystem::path name = PathFromUtf8(path);
  std::error_code ec;
  // Only regular files: a device or a pipe could block or never end.
  if (!std::filesystem::is_regular_file(name, ec)) return result;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  auto tooLarge = [&](std::uintmax_t n) {
    result.TooLarge = true;
    result.Size = n;
    result.Error = FileTooLargeMessage(path, n, limit);
    return result;
  };
  // A failed size query (ec set) does not refuse the file; the read loop below still enforces the
  // limit.
  if (!ec && size > limit) return tooLarge(size);
  std::ifstream in(name, std::ios::binary);
  if (!in) return result;
  std::string data;
  data.reserve(ec ? 0 : static_cast<size_t>(size));
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    data.append(buffer, static_cast<size_t>(in.gcount()));
    if (data.size() > limit) {
      // Grown since its size was taken: report what is known now.
      std::uintmax_t now = std::filesystem::file_size(name, ec);
      // Reports the larger of the bytes already read and the current size. For example, if 16 MiB
      // plus 65536 bytes have been read and the file now measures 20 MiB, the message names 20
      // MiB.
      return tooLarge(ec || now < data.size() ? data.size() : now);
    }
  }
  if (in.bad()) return result;
  result.Bytes = std::move(data);
  return result;
}

}  // namespace wb51
