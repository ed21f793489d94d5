#pragma once
// Hexadecimal text helpers shared by the loaders, views and tools.
#include <cstdint>
#include <string>
#include <string_view>

namespace wb51 {

// Digit value of 0-9, A-F, a-f; any other character counts 0.
int HexDigitValue(char c);

// Hexadecimal text to integer, digit by digit, without error for bad
// characters (they count 0).
uint32_t HexToInt(std::string_view text);

// Bytes to upper-case hexadecimal text, two digits per byte, no separator.
std::string BytesToHex(const uint8_t* data, size_t count);

// "%.2X" and "%.4X".
std::string Hex2(unsigned value);
std::string Hex4(unsigned value);

}  // namespace wb51
