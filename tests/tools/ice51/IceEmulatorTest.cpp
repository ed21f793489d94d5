// The emulator stand-in's protocol side without a tty: framing of every
// payload form, including frames split across reads, and fault counting.
#include <gtest/gtest.h>

#include "IceEmulator.h"
#include "LinkFakes.h"
#include "common/Host.h"
#include "link/Port.h"
#include "link/Protocol.h"

namespace wb51::ice {
namespace {

using namespace proto;
using Bytes = std::vector<uint8_t>;

// Feeds a frame (in pieces of `step` bytes), then lets the line be quiet.
Bytes Feed(TIceEmulator& emu, const Bytes& frame, size_t step = 0) {
  // A step of 0 sends the frame in one piece.
  if (step == 0) step = frame.size();
  // The last piece is shorter when step does not divide the frame size, as for step 3 on the
  // 8-byte write.
  for (size_t at = 0; at < frame.size(); at += step) emu.Feed(frame.data() + at, std::min(step, frame.size() - at));
  emu.CompleteQuietPing();
  // Only the bytes the emulator produced since the last call are returned.
  return emu.TakeOutput();
}

TEST(IceEmulator, FramesAreRecognisedWhateverTheyArriveIn) {
  // 1 and 3 split every frame across several Feed calls, and 0 sends each frame whole.
  for (size_t step : {size_t{1}, size_t{3}, size_t{0}}) {
    SCOPED_TRACE(step);
    TIceEmulator emu;
    std::vector<std::string> log;
    emu.Log = [&](const std::string& l) { log.push_back(l); };
    // The write stores AA BB CC, so the read of two bytes starting one byte further on must return
    // BB CC.
    Bytes write = {CmdWriteCode, 0x01, 0x00, 0x00, 0x03, 0xAA, 0xBB, 0xCC};
    // A write is answered with a single byte.
    EXPECT_EQ(Feed(emu, write, step).size(), 1u);
    EXPECT_EQ(Feed(emu, {CmdReadCode, 0x01, 0x01, 0x00, 0x02}, step), (Bytes{0xBB, 0xCC}));
    EXPECT_EQ(Feed(emu, {CmdPing, PingResync}, step), (Bytes{0x74, 0x8B, 0x00}));
    EXPECT_EQ(Feed(emu, {CmdPing, PingInitFirst, PingInitSecond}, step), (Bytes{0x74, 0x8B, 0x00}));
    // The initialisation ping's first byte may be any byte, 8BH too.
    EXPECT_EQ(Feed(emu, {CmdPing, PingResync, PingInitSecond}, step), (Bytes{0x74, 0x8B, 0x00}));
    EXPECT_EQ(Feed(emu, {CmdInitQuery}, step).size(), 3u);
    // Written at 40H and read back from 40H.
    EXPECT_EQ(Feed(emu, {CmdWriteIRam, 0x0A, 0x40, 0x99}, step).size(), 1u);
    EXPECT_EQ(Feed(emu, {CmdReadIRam, 0x09, 0x40}, step), (Bytes{0x99}));
    EXPECT_EQ(Feed(emu, {CmdWriteSfr, 0x90, 0x12}, step).size(), 1u);
    EXPECT_EQ(Feed(emu, {CmdReadSfr, 0x90}, step), (Bytes{0x12}));
    EXPECT_EQ(Feed(emu, {CmdReadState, 0x00, 0x00, 0x3C}, step).size(), StopRecordSize);
    Bytes words = {CmdLoadWords, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(Feed(emu, words, step).size(), 1u);
    // The two initialisation pings above, the second with 8BH as its first byte, are both logged
    // as init pings.
    EXPECT_EQ(std::count(log.begin(), log.end(), "init ping"), 2);
    // A monitor of the wrong size is reported.
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("error", 0) == 0; }),
              log.end());
  }
}

// The stand-in decodes the resume block the link builds, for both variants.
TEST(IceEmulator, ResumeBlockRoundTrip) {
  // CpuType 0 gives variant A and 4 gives variant B, as the log line checked at the end shows.
  for (uint8_t type : {0, 4}) {
    SCOPED_TRACE(int(type));
    TCPU host;
    host.LoadDefaultRegisters();
    // Each of the first 48 IRAM bytes gets a distinct value, so a byte decoded into the wrong
    // place shows up; 2FH is checked below.
    for (int i = 0; i < 48; ++i) host.IRam[i] = static_cast<uint8_t>(0x80 + i);
    host.Sfr(sfr::SP) = 0x61;
    host.Sfr(sfr::PSW) = 0x08;
    host.Sfr(sfr::ACC) = 0x5A;
    host.Sfr(sfr::B) = 0x0B;
    host.Sfr(sfr::TCON) = 0x10;
    host.Sfr(sfr::IE) = 0x81;
    host.Sfr(sfr::P2) = 0x7E;
    host.SetDPTR(0xCAFE);
    host.PC = 0x0123;
    TConsoleHost console;
    TEmulatorSettings settings;
    settings.CpuType = type;
    test::TFakeSerial device;  // never opened: building the block sends nothing
    TPort port(host, console, device, settings);
    const Bytes block = port.BuildResumeBlock();

    TIceEmulator emu;
    std::vector<std::string> log;
    emu.Log = [&](const std::string& l) { log.push_back(l); };
    // The one-byte length field must hold the block's size. ModeStep loads the state without
    // running.
    Bytes frame = {CmdResume, 0x01, 0x00, static_cast<uint8_t>(block.size()), ModeStep, 0x00, 0x00};
    frame.insert(frame.end(), block.begin(), block.end());
    // Pieces of 7 bytes split the block across several reads, starting right after the 7-byte
    // header.
    Feed(emu, frame, 7);
    TCPU& t = emu.Cpu();
    EXPECT_EQ(t.PC, 0x0123);
    EXPECT_EQ(t.GetDPTR(), 0xCAFE);
    EXPECT_EQ(t.Sfr(sfr::SP), 0x61);
    EXPECT_EQ(t.Sfr(sfr::PSW), 0x08);
    EXPECT_EQ(t.Sfr(sfr::ACC), 0x5A);
    EXPECT_EQ(t.Sfr(sfr::B), 0x0B);
    EXPECT_EQ(t.Sfr(sfr::TCON), 0x10);
    EXPECT_EQ(t.Sfr(sfr::IE), 0x81);
    EXPECT_EQ(t.Sfr(sfr::P2), type == 0 ? 0x7E : 0xFF) << "variant B does not load P2";
    EXPECT_EQ(t.IRam[0x2F], 0x80 + 0x2F);
    EXPECT_EQ(log.at(0), type == 0 ? "resume A pc 0123" : "resume B pc 0123");
  }
}

// Faults are counted over replies. ShortReply = 2 cuts the second counted reply to 3 bytes, and
// DropReply = 3 suppresses the third, while resync pings are skipped in the count.
TEST(IceEmulator, FaultsCountRepliesButNotResyncPings) {
  TFaults faults;
  faults.ShortReply = 2;
  faults.DropReply = 3;
  TIceEmulator emu(faults);
  EXPECT_EQ(Feed(emu, {CmdReadCode, 0, 0, 0, 4}).size(), 4u);  // reply 1
  EXPECT_EQ(Feed(emu, {CmdPing, PingResync}).size(), 3u);      // not counted
  EXPECT_EQ(Feed(emu, {CmdReadCode, 0, 0, 0, 4}).size(), 3u);  // reply 2: short
  EXPECT_EQ(Feed(emu, {CmdReadCode, 0, 0, 0, 4}).size(), 0u);  // reply 3: dropped
  EXPECT_EQ(Feed(emu, {CmdReadCode, 0, 0, 0, 4}).size(), 4u);

  TFaults silent;
  // After the first reply the emulator answers nothing, not even a resync ping, so BadPing has no
  // effect here.
  silent.SilentAfter = 1;
  silent.BadPing = true;
  TIceEmulator quiet(silent);
  EXPECT_EQ(Feed(quiet, {CmdPollStop}).size(), 1u);
  EXPECT_TRUE(Feed(quiet, {CmdPollStop}).empty());
  EXPECT_TRUE(Feed(quiet, {CmdPing, PingResync}).empty());

  TFaults bad;
  bad.BadPing = true;
  TIceEmulator liar(bad);
  // BadPing replaces the first byte of the ping reply.
  EXPECT_EQ(Feed(liar, {CmdPing, PingResync}), (Bytes{'x', 0x8B, 0x00}));
}

TEST(IceEmulator, RunStopsAtABreakpointOrABreak) {
  TIceEmulator emu;
  Feed(emu, {CmdWriteCode, 0x00, 0x00, 0x00, 0x03, 0x04, 0x80, 0xFD});  // INC A; SJMP 0000
  // Sets a breakpoint at 0001, the SJMP after INC A.
  Feed(emu, {CmdBreakpoint, 0x00, 0x01, BreakpointSet});
  Bytes frame = {CmdResume, 0x01, 0x00, 103, ModeRun, 0x00, 0x00};
  Bytes block(48, 0);
  block.insert(block.end(), ResumeRoutineA.begin(), ResumeRoutineA.end());
  frame.insert(frame.end(), block.begin(), block.end());
  Feed(emu, frame);
  Feed(emu, {CmdGo});
  // Before Run the emulator is still running, and PollStop answers 1.
  EXPECT_EQ(Feed(emu, {CmdPollStop}), (Bytes{1}));
  emu.Run(10);
  EXPECT_FALSE(emu.Running());
  // The breakpoint stops it at 0001, after INC A has run once.
  EXPECT_EQ(emu.Cpu().PC, 1);
  EXPECT_EQ(Feed(emu, {CmdPollStop}), (Bytes{0}));

  Feed(emu, {CmdBreakpoint, 0x00, 0x01, BreakpointClear});
  // The same frame and CmdGo restart the program. Without the breakpoint, 1000 steps never stop
  // it, and only CmdBreak does.
  Feed(emu, frame);
  Feed(emu, {CmdGo});
  emu.Run(1000);
  EXPECT_TRUE(emu.Running());
  Feed(emu, {CmdBreak, 0x01});
  EXPECT_FALSE(emu.Running());
}

}  // namespace
}  // namespace wb51::ice
