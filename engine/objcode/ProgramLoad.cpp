// Loading a program file into the target: dispatch by extension, Intel HEX
// and raw binary images. The OMF-51 reader is in OmfReader.cpp.
#include <algorithm>
#include <system_error>

#include "common/HexText.h"
#include "common/FileBytes.h"
#include "common/FileExtension.h"
#include "common/Host.h"
#include "mcu/Cpu.h"
#include "objcode/Omf.h"

namespace wb51 {

namespace {

std::string_view Field(std::string_view line, size_t pos1, size_t count) {
  // 1-based position; characters past the end of the line are simply absent.
  if (pos1 - 1 >= line.size()) return {};
  return line.substr(pos1 - 1, count);
}

}  // namespace

TLoadResult TOmf::LoadFile(const std::string& fileName) {
  RequireCpu();
  if (BeforeClear) BeforeClear();
  Clear();
  FileName = fileName;
  const std::string ext = UpperCaseExtension(fileName);
  TLoadResult result;
  if (ext == ".HEX" || ext == ".IHX") {
    result = LoadHex();
  } else if (ext == ".BIN") {
    result = LoadBin();
  } else if (ext == ".OMF" || ext == ".O" || ext == ".OBJ") {
    result = LoadOmf();
    if (result.Outcome == TLoadOutcome::Loaded) FillLineAddrs();
  } else {
    return TLoadResult::Failed(TLoadOutcome::UnknownType, fileName, "文件类型没有定义");
  }
  if (result.Succeeded()) Cpu->PC = CodeBegin;
  return result;
}

TLoadResult TOmf::CannotOpen(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), ec);
  const char* reason = !std::filesystem::exists(status)        ? "no such file"
                       : std::filesystem::is_directory(status) ? "it is a directory"
                                                               : "cannot be read";
  return TLoadResult::Failed(TLoadOutcome::CannotOpen, path, "不能打开文件：" + path, reason);
}

// Intel HEX with 16-bit addresses. Every record is read from its fixed
// positions (a line not starting with ':' too); a line starting ":00" or an
// end-of-file record ends the reading. Data never lands outside the 64 KB
// image:
//  - only the bytes whose two digits are present in the line are loaded;
//  - bytes whose address, with an extended segment or linear address
//    record's base, lies above FFFFH are dropped (not wrapped);
//  - extended address and start address records carry no data;
//  - a line that loads no bytes (an empty line, say) leaves the code range
//    alone.
// Lines end at CR, LF or CR LF; 1AH ends the file.
void TOmf::ReadHexText(const uint8_t* data, size_t size) {
  TCPU& cpu = RequireCpu();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size_t eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  uint32_t base = 0;
  for (const std::string& line : omf::SplitTextLines(text)) {
    if (line.substr(0, 3) == ":00") return;
    uint32_t count = HexToInt(Field(line, 2, 2));
    uint32_t address = HexToInt(Field(line, 4, 4));
    uint32_t type = HexToInt(Field(line, 8, 2));
    switch (type) {
      case 0x00:
        break;
      case 0x01:
        return;
      case 0x02:
        base = HexToInt(Field(line, 10, 4)) << 4;
        continue;
      case 0x04:
        base = HexToInt(Field(line, 10, 4)) << 16;
        continue;
      default:
        continue;
    }
    size_t present = line.size() > 9 ? (line.size() - 9) / 2 : 0;
    uint32_t first = base + address;
    if (first > 0xFFFF) continue;
    uint32_t n = std::min<uint32_t>({count, static_cast<uint32_t>(present), 0x10000 - first});
    if (n == 0) continue;
    for (uint32_t k = 0; k < n; ++k) cpu.Code[first + k] = static_cast<uint8_t>(HexToInt(Field(line, 10 + 2 * k, 2)));
    Widen(static_cast<uint16_t>(first), static_cast<uint16_t>(first + n - 1));
    if (cpu.Writer) cpu.Writer->WriteCodeRange(static_cast<uint16_t>(first), static_cast<uint16_t>(n));
  }
}

TLoadResult TOmf::LoadHex() {
  RequireCpu();
  std::optional<std::string> text = ReadFileBytes(PathFromUtf8(FileName));
  if (!text) return CannotOpen(FileName);
  ReadHexText(reinterpret_cast<const uint8_t*>(text->data()), text->size());
  return TLoadResult::Done();
}

TLoadResult TOmf::LoadBin() {
  TCPU& cpu = RequireCpu();
  const std::optional<uint32_t> asked = RequireHost().AskNumber(BinLoadAddressCaption, 0);
  if (!asked) return {TLoadOutcome::Cancelled, FileName, {}, {}};
  // A load address keeps its low 16 bits, as every address typed in.
  const uint32_t start = *asked & 0xFFFF;
  const std::filesystem::path path = PathFromUtf8(FileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return CannotOpen(FileName);
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return CannotOpen(FileName);
  // The image must end below FFFFH: start + size <= 65535.
  auto tooLarge = [&] { return TLoadResult::Failed(TLoadOutcome::TooLarge, FileName, "文件太大，不能装入"); };
  if (size > 0xFFFF - start) return tooLarge();
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return CannotOpen(FileName);
  // The file may have changed since its size was taken.
  if (bytes->size() > 0xFFFF - start) return tooLarge();
  const auto s = static_cast<uint16_t>(start);
  const auto n = static_cast<uint16_t>(bytes->size());
  if (n == 0) return TLoadResult::Done();  // an empty image loads nothing and sets no range
  std::copy(bytes->begin(), bytes->end(), cpu.Code + s);
  if (cpu.Writer) cpu.Writer->WriteCodeRange(s, n);
  CodeBegin = s;
  CodeEnd = static_cast<uint16_t>(s + n - 1);
  return TLoadResult::Done();
}

}  // namespace wb51
