// The frame primitives: opening, framing, reply reading with ping
// resynchronisation and the not-connected question, and the wait loop.
#include <cstring>

#include "PortFixture.h"

namespace wb51::test {
namespace {

using namespace proto;

// Port choices 0, 2 and 3 open COM1, COM3 and COM4. Choices 4 and 5 map to no name and fail, with
// the message ending in an empty name. Every attempt, even a failing one, sets NeedsInit to 1 and
// clears StatePending.
TEST_F(PortTest, OpenPortNamesAndFailures) {
  struct Case {
    uint8_t choice;
    const char* name;
    bool opens;
  };
  for (Case c :
       {Case{0, "COM1", true}, Case{2, "COM3", true}, Case{3, "COM4", true}, Case{4, "", false}, Case{5, "", false}}) {
    SCOPED_TRACE(int(c.choice));
    settings.PortChoice = c.choice;
    host.Messages.clear();
    port->NeedsInit = 0;
    port->StatePending = 1;
    EXPECT_EQ(port->OpenPort(), c.opens);
    EXPECT_EQ(port->IsOpen(), c.opens);
    EXPECT_EQ(port->NeedsInit, 1);
    EXPECT_EQ(port->StatePending, 0);
    if (c.opens) {
      EXPECT_EQ(dev.OpenedName, c.name);
      EXPECT_TRUE(host.Messages.empty());
    } else {
      ASSERT_EQ(host.Messages.size(), 1u);
      EXPECT_EQ(host.Messages[0], "不能打开通讯端口：");
    }
  }
  EXPECT_TRUE(dev.Frames.empty()) << "opening sends no command";

  // Choice 1 names COM2. A device that refuses to open gives the same message with that name
  // appended.
  settings.PortChoice = 1;
  dev.FailOpen = true;
  host.Messages.clear();
  EXPECT_FALSE(port->OpenPort());
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "不能打开通讯端口：COM2");
}

// Each SendCommand purges the input first, so three calls give three purges. A null payload or a
// zero length sends the command byte alone.
TEST_F(PortTest, SendCommandPurgesAndWritesOneFrame) {
  const uint8_t payload[] = {1, 2, 3};
  dev.Rx = {9, 9, 9};  // stale bytes
  port->SendCommand(0x42, payload, 3);
  port->SendCommand(0x43, nullptr, 5);
  port->SendCommand(0x44, payload, 0);
  ASSERT_EQ(dev.Frames.size(), 3u);
  EXPECT_EQ(dev.Frames[0], (Bytes{0x42, 1, 2, 3}));
  EXPECT_EQ(dev.Frames[1], (Bytes{0x43}));
  EXPECT_EQ(dev.Frames[2], (Bytes{0x44}));
  EXPECT_EQ(dev.Purges, 3);
}

// ReadReply with exactly the requested count available returns Ok and fills dest. A zero count
// returns Ok with a null destination. Neither call sends a frame.
TEST_F(PortTest, ReadReplyCompleteAndEmpty) {
  dev.Rx = {1, 2, 3};
  uint8_t dest[3] = {};
  EXPECT_EQ(port->ReadReply(dest, 3), TReply::Ok);
  EXPECT_EQ(dest[2], 3);
  EXPECT_EQ(port->ReadReply(nullptr, 0), TReply::Ok);
  EXPECT_TRUE(dev.Frames.empty());
}

// A short reply followed by a ping answer: success when the answer is
// 't', 8BH (destination untouched), otherwise the not-connected question.
TEST_F(PortTest, ShortReplyResynchronises) {
  struct Case {
    Bytes ping;
    bool answerYes;
    TReply result;
    bool stillOpen;
  };
  // Only the first two bytes of the ping answer are checked: 74H 8BH succeeds whatever the third
  // byte is. A wrong byte, a 2-byte answer or no answer gives LinkLost, and the port then stays
  // open only if the user answered yes.
  const Case cases[] = {
      {{0x74, 0x8B, 0x00}, true, TReply::Ok, true},       {{0x74, 0x8B, 0xEE}, false, TReply::Ok, true},
      {{0x75, 0x8B, 0x00}, true, TReply::LinkLost, true}, {{0x74, 0x8C, 0x00}, false, TReply::LinkLost, false},
      {{0x74, 0x8B}, false, TReply::LinkLost, false},     {{}, true, TReply::LinkLost, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ping));
    if (!port->IsOpen()) {
      ASSERT_TRUE(port->OpenPort());
    }
    dev.Frames.clear();
    host.Questions.clear();
    host.YesNoAnswer = c.answerYes;
    cpu->CodeCacheMap.Entries[5] = 1;
    dev.Responder = [&](const Bytes& f) { return f[0] == CmdPing ? c.ping : Bytes{0x11}; };
    uint8_t dest[2] = {0xAA, 0xBB};
    port->SendCommand(CmdReadSfr, Bytes{0x90});
    EXPECT_EQ(port->ReadReply(dest, 2), c.result);
    EXPECT_EQ(dest[0], 0xAA) << "a short reply is never delivered";
    EXPECT_EQ(dest[1], 0xBB);
    ASSERT_EQ(dev.Frames.size(), 2u);
    EXPECT_EQ(dev.Frames[1], (Bytes{CmdPing, 0x8B}));
    EXPECT_EQ(port->IsOpen(), c.stillOpen);
    if (c.result == TReply::Ok) {
      EXPECT_TRUE(host.Questions.empty());
      EXPECT_EQ(cpu->CodeCacheMap.Entries[5], 1);
    } else {
      ASSERT_EQ(host.Questions.size(), 1u);
      EXPECT_EQ(host.Questions[0], "仿真器没有连接，请确认；以后还要连接吗？");
      EXPECT_EQ(cpu->CodeCacheMap.Entries[5], 0) << "the code cache is invalidated";
    }
  }
}

// Answering no closes the port. From then on, reads fail without frames and StepTarget runs in the
// simulator, and the question is asked only once.
TEST_F(PortTest, AnsweringNoSwitchesEverythingOffline) {
  host.YesNoAnswer = false;
  dev.Responder = [](const Bytes&) { return Bytes{}; };
  EXPECT_FALSE(port->ReadSfr(0x90));
  EXPECT_FALSE(port->IsOpen());
  dev.Frames.clear();
  EXPECT_FALSE(port->ReadSfr(0x90));
  EXPECT_FALSE(port->ReadCodeRange(0, 16));
  port->StepTarget();  // simulated
  EXPECT_TRUE(dev.Frames.empty());
  EXPECT_EQ(host.Questions.size(), 1u);
}

// Answering yes fails only the current command; the port stays open for the next one.
TEST_F(PortTest, AnsweringYesKeepsThePortAndTheCommandFails) {
  host.YesNoAnswer = true;
  dev.Responder = [](const Bytes&) { return Bytes{}; };
  EXPECT_FALSE(port->ReadSfr(0x90));
  EXPECT_TRUE(port->IsOpen());
}

// WaitReply ends only on an exact queue count or a cleared Running flag.
TEST_F(PortTest, WaitReplyNeedsExactCount) {
  // Two queued bytes against a request for one never match, so the wait keeps pumping until
  // Running is cleared at pump 5.
  cpu->SetRunning(true);
  dev.Rx = {7, 8};  // more than requested
  host.OnPump = [&] {
    if (host.Pumps == 5) cpu->SetRunning(false);
  };
  uint8_t dest = 0;
  EXPECT_EQ(port->WaitReply(&dest, 1), TReply::Abandoned);
  EXPECT_EQ(host.Pumps, 5);
  EXPECT_EQ(dest, 0);
  EXPECT_EQ(dev.Rx.size(), 2u) << "an abandoned wait reads nothing";

  cpu->SetRunning(true);
  host.Pumps = 0;
  host.OnPump = nullptr;
  dev.Rx = {};
  dev.Polls = 0;
  // The fake delivers one byte at the third device poll, so the wait returns Ok after three pumps
  // and leaves Running set.
  dev.OnPoll = [&] {
    if (dev.Polls == 3) dev.Rx = {0x42};
  };
  EXPECT_EQ(port->WaitReply(&dest, 1), TReply::Ok);
  EXPECT_EQ(dest, 0x42);
  EXPECT_EQ(host.Pumps, 3);
  EXPECT_TRUE(cpu->Running);
}

// With Running clear, WaitReply reads at once without pumping the host.
TEST_F(PortTest, WaitReplyWhileIdleIsAPlainRead) {
  dev.Rx = {0x33};
  uint8_t dest = 0;
  EXPECT_EQ(port->WaitReply(&dest, 1), TReply::Ok);
  EXPECT_EQ(dest, 0x33);
  EXPECT_EQ(host.Pumps, 0);
}

}  // namespace
}  // namespace wb51::test
