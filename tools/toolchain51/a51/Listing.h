#pragma once
// The assembler listing's line layout (1-based columns):
//   1-4   location of a line that produced code or reserved space
//   6-15  object bytes, at most 5 per line (a value at 6-9 for EQU, DATA, ...)
//   17    "=" for a line of an included file, 18 its include depth
//   20-24 line number in its own file, right-aligned
//   30-   the source line
// Every source line gives one line of at least 29 characters; further
// object bytes continue on lines holding only columns 1-15. A diagnostic
// follows its line:
//   *** ERROR #A5 IN LINE 7: UNDEFINED SYMBOL: LOOPX
//   *** ERROR #A18 IN LINE 3 (REG.INC, LINE 12): ... (a line of an included file)
// Lines that are not source lines never hold a line-number field (five
// characters at columns 20-24, blanks or digits ending in a digit).
#include <cstdint>
#include <string>
#include <string_view>

namespace wb51::a51 {

constexpr size_t ListingBytesPerLine = 5;
constexpr size_t ListingSourceColumn = 29;  // 0-based index of column 30

struct TListingLine {
  bool HasAddress = false;
  uint16_t Address = 0;
  std::string_view Bytes;  // at most ListingBytesPerLine
  bool HasValue = false;
  uint16_t Value = 0;
  int IncludeDepth = 0;  // 0 for the main file
  int LineNumber = 0;
  std::string_view Text;
};

// One source line of the listing, without line end.
std::string FormatListingLine(const TListingLine& line);
// A continuation line: location and further object bytes.
std::string FormatContinuationLine(uint16_t address, std::string_view bytes);
// A diagnostic line; mainLine is the main-file line it belongs to; file
// and line name an included file's line (file empty for the main file).
std::string FormatDiagnosticLine(bool warning, int code, int mainLine, const std::string& file, int line,
                                 const std::string& text);

// Five characters at columns 20-24, each a blank or a digit, the last a
// digit: what the workbench counts as a source line of the listing.
bool HasLineNumberField(std::string_view line);

// Hexadecimal text of bytes, two upper-case digits each.
std::string HexBytes(std::string_view bytes);

}  // namespace wb51::a51
