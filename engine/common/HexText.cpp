#include "common/HexText.h"

namespace wb51 {

namespace {
const char kDigits[] = "0123456789ABCDEF";
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

uint32_t HexToInt(std::string_view text) {
  uint32_t v = 0;
  for (char c : text) v = v * 16 + static_cast<uint32_t>(HexDigitValue(c));
  return v;
}

std::string BytesToHex(const uint8_t* data, size_t count) {
  std::string s;
  s.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    s += kDigits[data[i] >> 4];
    s += kDigits[data[i] & 15];
  }
  return s;
}

std::string Hex2(unsigned value) { return {kDigits[(value >> 4) & 15], kDigits[value & 15]}; }

std::string Hex4(unsigned value) { return Hex2((value >> 8) & 0xFF) + Hex2(value & 0xFF); }

}  // namespace wb51
