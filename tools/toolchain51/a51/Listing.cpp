/*
 * Builds listing lines as fixed-width text: a prefix of 29 blanks is overwritten field by field at
 * fixed 0-based offsets (address at 0, bytes or value at 5, include mark at 16-17, line number at
 * 19), and the source text is then appended.
 */
#include "a51/Listing.h"

#include <cstdio>

namespace wb51::a51 {

std::string HexBytes(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

std::string FormatListingLine(const TListingLine& line) {
  // Columns 1..29 first, then the text.
  std::string s(ListingSourceColumn, ' ');
  char buf[16];
  if (line.HasAddress) {
    std::snprintf(buf, sizeof buf, "%04X", line.Address);
    s.replace(0, 4, buf);
  }
  if (!line.Bytes.empty()) {
    std::string hex = HexBytes(line.Bytes.substr(0, ListingBytesPerLine));
    // At most five bytes give ten hex digits at indexes 5-14. A value is shown only when the line
    // has no bytes.
    s.replace(5, hex.size(), hex);
  } else if (line.HasValue) {
    std::snprintf(buf, sizeof buf, "%04X", line.Value);
    s.replace(5, 4, buf);
  }
  if (line.IncludeDepth > 0) {
    s[16] = '=';
    // The depth is capped at 9 so that it stays a single character.
    s[17] = static_cast<char>('0' + (line.IncludeDepth > 9 ? 9 : line.IncludeDepth));
  }
  std::snprintf(buf, sizeof buf, "%5d", line.LineNumber % 100000);
  s.replace(19, 5, buf);
  s.append(line.Text);
  return s;
}

std::string FormatContinuationLine(uint16_t address, std::string_view bytes) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X ", address);
  // A continuation line has only 15 characters, so HasLineNumberField rejects it for being shorter
  // than 24.
  return buf + HexBytes(bytes.substr(0, ListingBytesPerLine));
}

std::string FormatDiagnosticLine(bool warning, int code, int mainLine, const std::string& file, int line,
                                 const std::string& text) {
  // "IN LINE" keeps letters in columns 20-23 whatever the numbers' widths.
  std::string s = std::string(warning ? "*** WARNING" : "*** ERROR") + " #A" + std::to_string(code) + " IN LINE " +
                  std::to_string(mainLine);
  if (!file.empty()) s += " (" + file + ", LINE " + std::to_string(line) + ")";
  return s + ": " + text;
}

bool HasLineNumberField(std::string_view line) {
  if (line.size() < 24) return false;
  for (size_t k = 0; k < 5; ++k) {
    char c = line[19 + k];
    bool digit = c >= '0' && c <= '9';
    // The first four characters may be blanks or digits, but the fifth must be a digit: "   42"
    // passes and "42   " fails.
    if (k == 4 ? !digit : !(digit || c == ' ')) return false;
  }
  return true;
}

}  // namespace wb51::a51
