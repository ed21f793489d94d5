/*
 * Cuts the disassembler's fixed-layout lines into the columns the user chose, builds one line per
 * instruction across an address range, and writes those lines to a file.
 */
#include "mcu/ListingFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/FileBytes.h"
#include "mcu/Disassembler.h"
#include "mcu/OpcodeTable.h"

namespace wb51 {

namespace {

constexpr size_t AddressColumn = 7;  // characters 1..7
constexpr size_t CodeColumn = 12;    // characters 8..19

#ifdef _WIN32
constexpr const char* LineEnd = "\r\n";
#else
constexpr const char* LineEnd = "\n";
#endif

// Returns an empty string when from lies past the end of a short line, where substr would throw.
std::string Part(const std::string& text, size_t from, size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string();
}

}  // namespace

std::string ListingColumns(const std::string& disassembly, TListColumns columns) {
  std::string line;
  if (columns.Address) line += Part(disassembly, 0, AddressColumn);
  if (columns.Code) line += Part(disassembly, AddressColumn, CodeColumn);
  if (columns.Mnemonic) line += Part(disassembly, AddressColumn + CodeColumn, std::string::npos);
  return line;
}

std::vector<std::string> ListingLines(const uint8_t* code, uint16_t start, uint16_t end, TListColumns columns) {
  std::vector<std::string> lines;
  char text[DisasmBufferSize];
  // A 32-bit position: past FFFFH the listing ends instead of wrapping.
  for (uint32_t address = start; address <= end;) {
    const auto here = static_cast<uint16_t>(address);
    DisassembleInto(code, here, text);
    lines.push_back(ListingColumns(text, columns));
    // For example, an instruction 3 bytes long at FFFEH moves address to 10001H, which is above
    // any 16-bit end, so the loop stops.
    address += InstructionLength[code[here]];
  }
  return lines;
}

bool WriteListingFile(const std::string& path, const std::vector<std::string>& lines, std::string* error) {
  // Binary mode writes LineEnd exactly as given, without the platform translating "\n".
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  for (const std::string& line : lines) out << line << LineEnd;
  // Flushing before the check lets write errors held in the buffer show up in the stream state.
  out.flush();
  if (!out) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace wb51
