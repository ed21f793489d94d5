#include "ImageLoad.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "common/HexText.h"
#include "common/Host.h"
#include "common/PathNames.h"
#include "objcode/Omf.h"

namespace wb51::cli {

namespace {

// Reads a whole regular file of at most `limit` bytes.
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& data, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "cannot open '" + path + "': no such file";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "cannot open '" + path + "': it is a directory";
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  data.clear();
  uint8_t chunk[8192];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > limit) return true;  // the caller reports the size problem
  }
  if (std::ferror(file.get())) {
    error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

// Intel HEX and OMF-51 objects go through the workbench's own loader. The
// object's source files are not needed here: a missing one is reported as a
// warning, the code image is complete by then.
bool LoadProgramFile(const std::string& path, bool hex, TCPU& cpu, TLoadedRange& range, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot open '" + path +
            "': " + (std::filesystem::is_directory(path, ec) ? "it is a directory" : "no such file");
    return false;
  }
  TConsoleHost host;
  TOmf omf(cpu, host);
  omf.FileName = path;
  // Writes go to the image only.
  ITargetWriter* const writer = std::exchange(cpu.Writer, nullptr);
  int result = -1;
  try {
    result = hex ? omf.LoadHex() : omf.LoadOmf();
  } catch (const TFileError& e) {
    // An unreadable HEX file keeps result -1; an object's missing source is only a warning.
    if (!hex) {
      std::fprintf(stderr, "wb51: warning: %s\n", e.what());
      result = 0;
    }
  }
  cpu.Writer = writer;
  if (result != 0) {
    error = "cannot open '" + path + "'";
    return false;
  }
  range.Start = omf.CodeBegin <= omf.CodeEnd ? omf.CodeBegin : 0;
  range.Length = omf.CodeBegin <= omf.CodeEnd ? uint32_t{omf.CodeEnd} - omf.CodeBegin + 1 : 0;
  return true;
}

}  // namespace

bool LoadImageForCli(const std::string& path, std::optional<uint16_t> at, TCPU& cpu, TLoadedRange& range,
                     std::string& error) {
  const std::string ext = UpperExt(path);
  if (ext == ".HEX" || ext == ".IHX") return LoadProgramFile(path, true, cpu, range, error);
  if (ext == ".OMF" || ext == ".O" || ext == ".OBJ") return LoadProgramFile(path, false, cpu, range, error);
  constexpr size_t MemorySize = sizeof cpu.Code;
  std::vector<uint8_t> data;
  if (!ReadFile(path, MemorySize, data, error)) return false;
  const uint32_t start = at.value_or(0);
  if (start + data.size() > MemorySize) {
    if (data.size() > MemorySize)
      error = "'" + path + "' is larger than the 64 KB program memory";
    else
      error = "'" + path + "' (" + std::to_string(data.size()) + " bytes) does not fit into program memory at " +
              Hex4(start) + "H";
    return false;
  }
  if (!data.empty()) std::memcpy(cpu.Code + start, data.data(), data.size());
  range.Start = static_cast<uint16_t>(start);
  range.Length = static_cast<uint32_t>(data.size());
  return true;
}

}  // namespace wb51::cli
