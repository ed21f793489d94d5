// The Qt-free models of the serial terminal, the port panel and the
// stopwatch (GoogleTest, no display).
#include <gtest/gtest.h>

#include "views/PortsModel.h"
#include "views/StopwatchModel.h"
#include "views/TerminalModel.h"

using namespace wb51;

namespace {

TEST(TerminalModelTest, TextAndHexOfWhatWasSent) {
  TTerminalModel t;
  // Text turns CR LF, a lone CR and a lone LF each into one newline, shows 0x01 and 0x7F as "."
  // and keeps the tab, while the hex rows list every raw byte.
  t.Append({'H', 'i', '\r', '\n', 'A', '\r', 'B', '\n', 0x01, '\t', 0x7F});
  EXPECT_EQ(t.Text(), "Hi\nA\nB\n.\t.");
  EXPECT_EQ(t.HexRows(), "0000: 48 69 0D 0A 41 0D 42 0A 01 09 7F\n");
  // GBK from the program: "中" is D6 D0; a lone lead byte shows as ".".
  t.Clear();
  t.Append({0xD6, 0xD0, '!', 0xD6});
  EXPECT_EQ(t.Text(), "中!.");
  // Seventeen bytes fill one row of sixteen at offset 0000 and leave one byte on row 0010, so
  // offsets step by 10H.
  std::vector<uint8_t> many(17, 'x');
  t.Clear();
  t.Append(many);
  EXPECT_EQ(t.HexRows(),
            "0000: 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78\n"
            "0010: 78\n");
}

TEST(TerminalModelTest, KeepsTheNewestBytesWithinItsLimit) {
  TTerminalModel t;
  // Filling to MaxBytes and adding one more pushes out the oldest byte, yet Total still counts all
  // MaxBytes + 1 bytes appended.
  t.Append(std::vector<uint8_t>(TTerminalModel::MaxBytes, 'a'));
  t.Append({'z'});
  EXPECT_LE(t.Bytes().size(), TTerminalModel::MaxBytes);
  EXPECT_EQ(t.Bytes().back(), 'z');
  EXPECT_EQ(t.Total(), TTerminalModel::MaxBytes + 1);
}

TEST(TerminalModelTest, TypedTextBecomesFramesWithTheStopBit) {
  // Each frame carries the stop bit as 0x100 above the byte, so 'o' (6FH) becomes 16FH; with true
  // a carriage return frame 10DH follows.
  EXPECT_EQ(TTerminalModel::FramesForInput("ok", true), (std::vector<uint16_t>{0x16F, 0x16B, 0x10D}));
  // The UTF-8 text is framed as its GBK bytes D6 D0.
  EXPECT_EQ(TTerminalModel::FramesForInput("中", false), (std::vector<uint16_t>{0x1D6, 0x1D0}));
  EXPECT_TRUE(TTerminalModel::FramesForInput("", false).empty());
}

TEST(PortsModelTest, PinsNamesAndKeys) {
  TPortsModel m;
  m.Ports[3] = {0xFF, 0xFB, 0xFB};  // P3.2 held low from outside
  m.Ports[1] = {0xFE, 0xFF, 0xFE};  // P1.0 driven low by the program
  EXPECT_EQ(TPortsModel::PinName(3, 2), "P3.2/INT0");
  EXPECT_EQ(TPortsModel::PinName(1, 1), "P1.1/T2EX");
  EXPECT_EQ(TPortsModel::PinName(0, 5), "P0.5");
  // A pin read low while its latch is high shows an arrow; P1.0, low by its own latch, shows plain
  // "0".
  EXPECT_EQ(m.PinText(3, 2), "0↓");
  EXPECT_EQ(m.PinText(1, 0), "0");
  EXPECT_EQ(m.PinText(1, 1), "1");
  EXPECT_EQ(m.PinDescription(3, 2), "P3.2/INT0 低电平，外部拉低");
  EXPECT_EQ(m.PortText(1), "P1  锁存 FEH  引脚 FEH");
  // Releasing P3.2 gives FFH; pressing P3.3 clears bit 3 of FBH, giving F3H.
  EXPECT_EQ(m.InputWith(3, 2, false), 0xFF);
  EXPECT_EQ(m.InputWith(3, 3, true), 0xF3);
}

TEST(StopwatchModelTest, CyclesAndMicroseconds) {
  TStopwatchModel s;
  EXPECT_EQ(s.CounterText(921600), "周期 921600");
  // One cycle is twelve crystal clocks: 921600 × 12 / 11059200 Hz is one second.
  EXPECT_EQ(s.StopwatchText(921600), "秒表 1000000.000 µs（921600 周期）");  // one second at 11.0592 MHz
  s.Reset(1000);
  EXPECT_EQ(s.StopwatchText(1001), "秒表 1.085 µs（1 周期）");
  // A count below the reset mark of 1000 is measured from zero.
  EXPECT_EQ(s.Elapsed(10), 10u) << "a reset of the target restarts it";
  s.CrystalHz = 12e6;
  // At 12 MHz one cycle is 1 µs, so 1000 cycles after the mark read 1000.000.
  EXPECT_EQ(s.StopwatchText(2000), "秒表 1000.000 µs（1000 周期）");
}

// The crystal as the user types it in MHz and as the dialog offers it.
TEST(StopwatchModelTest, CrystalInMegahertz) {
  const struct {
    const char* Text;
    std::optional<uint32_t> Hz;
  } cases[] = {
      {"11.0592", 11059200u},  {" 12 ", 12000000u},    {"24.000", 24000000u},   {"0.1", 100000u},
      {"100", 100000000u},     {"0.05", std::nullopt}, {"100.5", std::nullopt}, {"", std::nullopt},
      {"12MHz", std::nullopt}, {"-12", std::nullopt},  {"1e7", std::nullopt},   {"nan", std::nullopt},
      {"12,5", std::nullopt},
  };
  // Only plain decimals within 0.1 to 100 MHz are accepted, with surrounding spaces allowed.
  for (const auto& c : cases)
    EXPECT_EQ(TStopwatchModel::ParseMegahertz(c.Text, 100000, 100000000), c.Hz) << '"' << c.Text << '"';
  // Trailing zeros are dropped.
  EXPECT_EQ(TStopwatchModel::MegahertzText(11059200), "11.0592");
  EXPECT_EQ(TStopwatchModel::MegahertzText(12000000), "12");
  EXPECT_EQ(TStopwatchModel::MegahertzText(100000), "0.1");
}

}  // namespace
