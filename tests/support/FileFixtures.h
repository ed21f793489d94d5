#pragma once
// File fixtures shared by the engine tests: a private temporary directory,
// a guard for the current directory and byte-exact file helpers.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wb51::test {

class TTempDir {
 public:
  TTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "wb51-build-XXXXXX").string();
    Path = ::mkdtemp(templ.data()) ? templ : std::string();
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

// Restores the current directory at the end of a test (the build makes the
// target's directory current).
class TKeepCurrentDir {
 public:
  TKeepCurrentDir() : Saved(std::filesystem::current_path()) {}
  ~TKeepCurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(Saved, ec);
  }
  std::filesystem::path Saved;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines each ended by CR LF, as the DOS tools write them.
inline std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Little-endian byte builders for hand-made file images.
inline void Put8(std::string& b, size_t at, uint8_t v) { b[at] = static_cast<char>(v); }
inline void Put32(std::string& b, size_t at, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(u >> (8 * i) & 0xFF);
}
inline std::string Record(uint8_t tag, const std::string& text) {
  std::string r;
  r.push_back(static_cast<char>(tag));
  r.push_back(static_cast<char>(text.size() & 0xFF));
  r.push_back(static_cast<char>(text.size() >> 8));
  return r + text;
}

}  // namespace wb51::test
