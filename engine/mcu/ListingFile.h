#pragma once
// The listing file of a range of program memory: one disassembled
// instruction per line, with the columns the user chose (address, code
// bytes, mnemonic), as "输出列表文件" in the workbench and "wb51 list" write
// it.
#include <cstdint>
#include <string>
#include <vector>

namespace wb51 {

struct TListColumns {
  bool Address = true;   // characters 1-7 of the disassembler's line: "AAAA" and three blanks
  bool Code = true;      // characters 8-19: the instruction bytes, filled with blanks to 12
  bool Mnemonic = true;  // characters 20 to the end
};

// The chosen columns of one disassembler line, in the order address, code
// bytes, mnemonic, with nothing between them.
std::string ListingColumns(const std::string& disassembly, TListColumns columns);

// One line per instruction from start while the instruction starts at or
// below end (unsigned 16-bit; nothing when end < start). An instruction
// that runs past end is listed whole; the listing ends at FFFFH: an
// instruction that crosses it is the last one, nothing wraps to 0000H.
// code is a whole 64 KB program memory.
std::vector<std::string> ListingLines(const uint8_t* code, uint16_t start, uint16_t end, TListColumns columns);

// Writes the lines, each followed by the platform's line end ("\r\n" on
// Windows, "\n" elsewhere), creating or emptying the file. False when the
// file cannot be created or written; *error then says why.
bool WriteListingFile(const std::string& path, const std::vector<std::string>& lines, std::string* error = nullptr);

}  // namespace wb51
