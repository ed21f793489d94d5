/*
 * Formats bytes and small numbers as upper-case hexadecimal, and parses it back without any error
 * reporting.
 */
#include "common/HexText.h"

namespace wb51 {

namespace {
const char Digits[] = "0123456789ABCDEF";
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

uint32_t HexToInt(std::string_view text) {
  uint32_t v = 0;
  // Each character shifts the value one digit left; "1G" gives 10H because G counts 0.
  for (char c : text) v = v * 16 + static_cast<uint32_t>(HexDigitValue(c));
  return v;
}

std::string BytesToHex(const uint8_t* data, size_t count) {
  std::string s;
  s.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    s += Digits[data[i] >> 4];
    s += Digits[data[i] & 15];
  }
  return s;
}

// Only the low byte is formatted: Hex2(1A5H) gives "A5".
std::string Hex2(unsigned value) { return {Digits[(value >> 4) & 15], Digits[value & 15]}; }

std::string Hex4(unsigned value) { return Hex2((value >> 8) & 0xFF) + Hex2(value & 0xFF); }

}  // namespace wb51
