// Memory and register transfers between the emulator and the target image.
#include "PortFixture.h"

namespace wb51::test {
namespace {

using namespace proto;

// Reads go out in chunks of at most 128 bytes. Each frame is the command, the big-endian start
// address and the big-endian length, so 300 bytes from 0000H become 80H at 0000H, 80H at 0080H and
// a 2CH rest at 0100H.
TEST_F(PortTest, ReadCodeRangeChunksAndMovesTheGauge) {
  ASSERT_TRUE(port->ReadCodeRange(0x0000, 300));
  ASSERT_EQ(dev.Frames.size(), 3u);
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdReadCode, 0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ(dev.Frames[1], (Bytes{CmdReadCode, 0x00, 0x80, 0x00, 0x80}));
  EXPECT_EQ(dev.Frames[2], (Bytes{CmdReadCode, 0x01, 0x00, 0x00, 0x2C}));
  // In every test here the gauge maximum equals length / 128 + 1: 300 gives 3, 256 gives 3, 400
  // gives 4 and 5 gives 1. Each finished chunk steps the gauge once, and a closing step sets it to
  // the maximum, which is why pos 3 appears twice.
  EXPECT_EQ(host.Gauge, (std::vector<std::string>{"max 3", "pos 0", "pos 1", "pos 2", "pos 3", "pos 3"}));
  // Checks the first and last byte of the first chunk, the first byte of the second chunk and the
  // last byte of the range, 12BH = 299.
  for (size_t a : {size_t{0}, size_t{0x7F}, size_t{0x80}, size_t{0x12B}}) EXPECT_EQ(cpu->Code[a], TFakeSerial::Fill(a));
  EXPECT_EQ(cpu->Code[0x12C], 0) << "nothing beyond the range";
}

TEST_F(PortTest, RangesAreCutAtTheEndOfMemory) {
  // Only 10000H - FFC0H = 40H bytes lie below the end of memory, so the 100H request becomes a
  // single 40H frame.
  ASSERT_TRUE(port->ReadXDataRange(0xFFC0, 0x100));
  ASSERT_EQ(dev.Frames.size(), 1u);
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdReadXData, 0xFF, 0xC0, 0x00, 0x40}));
  EXPECT_TRUE(host.Gauge.empty()) << "reading external data shows no progress";
  EXPECT_EQ(cpu->XData[0xFFFF], TFakeSerial::Fill(0xFFFF));

  dev.Frames.clear();
  cpu->Code[0xFFFF] = 0xA5;
  // The second argument is a length far past the end of memory; from FF00H it is cut to 100H,
  // which gives two full 80H chunks at FF00H and FF80H.
  ASSERT_TRUE(port->WriteCodeRange(0xFF00, 0xFFFF));  // 256 bytes remain
  ASSERT_EQ(dev.Frames.size(), 2u);
  EXPECT_EQ(Bytes(dev.Frames[1].begin(), dev.Frames[1].begin() + 5), (Bytes{CmdWriteCode, 0xFF, 0x80, 0x00, 0x80}));
  // A write frame is the five-byte header followed by the image bytes, so the last payload byte
  // comes from Code[FFFFH].
  EXPECT_EQ(dev.Frames[1].size(), 5u + 128);
  EXPECT_EQ(dev.Frames[1].back(), 0xA5);
}

TEST_F(PortTest, WritesCarryTheImageBytes) {
  for (int i = 0; i < 5; ++i) cpu->XData[0x2000 + i] = static_cast<uint8_t>(0x10 + i);
  ASSERT_TRUE(port->WriteXDataRange(0x2000, 5));
  ASSERT_EQ(dev.Frames.size(), 1u);
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdWriteXData, 0x20, 0x00, 0x00, 0x05, 0x10, 0x11, 0x12, 0x13, 0x14}));
  // Five bytes give a maximum of 1: pos 0, one step for the only chunk, then the closing step.
  EXPECT_EQ(host.Gauge, (std::vector<std::string>{"max 1", "pos 0", "pos 1", "pos 1"}));
}

TEST_F(PortTest, ExactMultipleOfTheChunkHasNoRest) {
  ASSERT_TRUE(port->ReadCodeRange(0x0100, 256));
  // 256 bytes are two full chunks with no empty third frame, yet the gauge maximum is still 3,
  // reached only by the closing step.
  EXPECT_EQ(dev.Frames.size(), 2u);
  EXPECT_EQ(host.Gauge, (std::vector<std::string>{"max 3", "pos 0", "pos 1", "pos 2", "pos 3"}));
}

TEST_F(PortTest, AFailedChunkEndsTheTransfer) {
  host.YesNoAnswer = true;
  // The second chunk is recognised by its low address byte 80H and answered with two bytes instead
  // of 128. The ping that follows the failure also gets a reply the port rejects.
  dev.Responder = [&](const Bytes& f) {
    if (f[0] == CmdReadCode && f[2] == 0x80) return Bytes{1, 2};  // short second chunk
    if (f[0] == CmdPing) return Bytes{0x00, 0x00, 0x00};          // and a bad ping
    return dev.DefaultReply(f);
  };
  EXPECT_FALSE(port->ReadCodeRange(0x0000, 400));
  // The failure ends the loop: the third and fourth chunks of the 400 bytes are never requested,
  // and exactly one ping follows.
  EXPECT_EQ(dev.Commands(), (Bytes{CmdReadCode, CmdReadCode, CmdPing}));
  // The gauge keeps the step of the first good chunk and gets no closing step.
  EXPECT_EQ(host.Gauge, (std::vector<std::string>{"max 4", "pos 0", "pos 1"}));
}

TEST_F(PortTest, InternalRamSkipsTheContextArea) {
  struct Case {
    uint8_t address;
    uint16_t length;
    Bytes addresses;
  };
  // Each case lists the addresses expected on the link, one frame per byte. IRAM below 30H is
  // never sent, so 20H..3FH shrinks to 30H..3FH. A zero length sends nothing. 7FH..80H shows that
  // a range runs on into upper IRAM.
  const Case cases[] = {
      {0x20, 0x20, {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F}},
      {0x00, 0x30, {}},
      {0x2F, 0x01, {}},
      {0x40, 0x00, {}},
      {0xFE, 0x04, {0xFE, 0xFF}},  // wrapped addresses below 30H stay in the context area
      {0x7F, 0x02, {0x7F, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.address) << "," << c.length);
    // Reads and writes must skip exactly the same addresses.
    for (bool write : {false, true}) {
      dev.Frames.clear();
      // Reset before each pass, so the write frame for FFH carries a known image byte even after
      // the read pass has filled it.
      cpu->IRam[0xFF] = 0x99;
      ASSERT_TRUE(write ? port->WriteIRamRange(c.address, c.length) : port->ReadIRamRange(c.address, c.length));
      ASSERT_EQ(dev.Frames.size(), c.addresses.size());
      for (size_t i = 0; i < c.addresses.size(); ++i) {
        const uint8_t a = c.addresses[i];
        if (write)
          EXPECT_EQ(dev.Frames[i], (Bytes{CmdWriteIRam, 0x0A, a, cpu->IRam[a]}));
        else {
          // A read frame carries only the address; the reply's byte lands in the image.
          EXPECT_EQ(dev.Frames[i], (Bytes{CmdReadIRam, 0x09, a}));
          EXPECT_EQ(cpu->IRam[a], TFakeSerial::Fill(a));
        }
      }
    }
  }
}

TEST_F(PortTest, SfrAccessSkipsContextRegisters) {
  cpu->Sfr(0x90) = 0x5A;
  // ACC (E0H) and SP (81H) are context registers: the write reports success but sends no frame.
  EXPECT_TRUE(port->WriteSfr(0xE0));
  EXPECT_TRUE(port->WriteSfr(0x81));
  EXPECT_TRUE(dev.Frames.empty());
  EXPECT_TRUE(port->WriteSfr(0x90));
  EXPECT_TRUE(port->WriteSfr(0x10));  // taken as 90H
  ASSERT_EQ(dev.Frames.size(), 2u);
  // Both frames carry the image value of 90H, because the write at 10H goes to 90H as well.
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdWriteSfr, 0x90, 0x5A}));
  EXPECT_EQ(dev.Frames[1], (Bytes{CmdWriteSfr, 0x90, 0x5A}));

  dev.Frames.clear();
  // Reads and writes differ below 80H: a write at 10H reaches 90H, while a read at 40H sends
  // nothing.
  EXPECT_TRUE(port->ReadSfr(0x40)) << "below 80H: nothing, success";
  EXPECT_TRUE(dev.Frames.empty());
  EXPECT_TRUE(port->ReadSfr(0xA0)) << "the single read does not test the map";
  EXPECT_EQ(dev.Frames.at(0), (Bytes{CmdReadSfr, 0xA0}));
  EXPECT_EQ(cpu->Sfr(0xA0), TFakeSerial::Fill(0xA0));

  dev.Frames.clear();
  // The map holds one bit per SFR from 80H to FFH. Bit b of byte k stands for 80H + 8k + b, so bit
  // 7 of map[14] is 80H + 70H + 7 = F7H.
  uint8_t map[16] = {};
  map[0] = 0x0F;   // 80H..83H: P0 only, the others are context registers
  map[2] = 0x01;   // 90H
  map[14] = 0x81;  // F0H (B, skipped), F7H
  map[15] = 0x80;  // FFH
  EXPECT_TRUE(port->ReadSfrSet(map));
  // Only the four addresses that are not context registers get a frame, in ascending order.
  ASSERT_EQ(dev.Frames.size(), 4u);
  EXPECT_EQ(dev.Frames[0][1], 0x80);
  EXPECT_EQ(dev.Frames[1][1], 0x90);
  EXPECT_EQ(dev.Frames[2][1], 0xF7);
  EXPECT_EQ(dev.Frames[3][1], 0xFF);

  dev.Frames.clear();
  EXPECT_TRUE(port->ReadSfrRange(0xDE, 4));   // DEH, DFH, (E0H), E1H
  EXPECT_TRUE(port->ReadSfrRange(0xFE, 10));  // cut at FFH
  EXPECT_TRUE(port->ReadSfrRange(0x7F, 10));  // stops at the first address below 80H
  Bytes addresses;
  for (const Bytes& f : dev.Frames) addresses.push_back(f[1]);
  // E0H is dropped as a context register. The range from 7FH adds nothing because its first
  // address is already below 80H.
  EXPECT_EQ(addresses, (Bytes{0xDE, 0xDF, 0xE1, 0xFE, 0xFF}));
}

// Every transfer fails before sending a frame or moving the gauge, even calls that succeed with
// nothing to send when the port is online.
TEST_F(PortTest, OfflineTransfersSendNothingAndReportFailure) {
  GoOffline();
  // Only byte 0 is set, which selects 80H..87H.
  uint8_t map[16] = {0xFF};
  EXPECT_FALSE(port->ReadCodeRange(0, 10));
  EXPECT_FALSE(port->WriteCodeRange(0, 10));
  EXPECT_FALSE(port->ReadXDataRange(0, 10));
  EXPECT_FALSE(port->WriteXDataRange(0, 10));
  EXPECT_FALSE(port->ReadIRamRange(0x30, 10));
  EXPECT_FALSE(port->WriteIRamRange(0x30, 10));
  EXPECT_FALSE(port->ReadSfr(0x90));
  EXPECT_FALSE(port->WriteSfr(0x90));
  EXPECT_FALSE(port->ReadSfrSet(map));
  EXPECT_FALSE(port->ReadSfrRange(0x90, 2));
  EXPECT_TRUE(dev.Frames.empty());
  EXPECT_TRUE(host.Gauge.empty());
}

// The target image writes through the port it is attached to.
TEST_F(PortTest, RegisterWritesGoThroughTheImage) {
  const int p1 = cpu->FindRegister("P1");
  cpu->SetRegisterValue(p1, 0x3C);
  // ACC is a context register, so its write-through sends nothing and only the P1 write reaches
  // the link.
  cpu->SetRegisterValue(cpu->FindRegister("ACC"), 0x11);
  ASSERT_EQ(dev.Frames.size(), 1u);
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdWriteSfr, 0x90, 0x3C}));
}

}  // namespace
}  // namespace wb51::test
