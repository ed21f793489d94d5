/*
 * Checks hex parsing and formatting. Per these cases, a non-hex character is skipped ("1G2" gives
 * 102H, "0x10" gives 10H), empty text gives 0, and Hex2 keeps only the low byte.
 */
#include <gtest/gtest.h>

#include "common/HexText.h"

using namespace wb51;

TEST(HexText, DigitsAndBadCharacters) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"0", 0}, {"1234", 0x1234}, {"ffFF", 0xFFFF}, {"1G2", 0x102}, {"", 0}, {"0x10", 0x010}};
  for (const Case& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
  const uint8_t bytes[] = {0x00, 0xAB, 0x9F};
  EXPECT_EQ(BytesToHex(bytes, 3), "00AB9F");
  EXPECT_EQ(Hex2(0x1F5), "F5");
  EXPECT_EQ(Hex4(0x0A), "000A");
}
