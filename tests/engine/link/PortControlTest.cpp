// Stop record, resume block, breakpoints, reset with the initialisation
// download, and stepping, running and stopping the target.
#include <fstream>
#include <iterator>

#include "PortFixture.h"
#include "link/InitData.h"

namespace wb51::test {
namespace {

using namespace proto;

// Builds a stop record with a distinct marker in each register slot, the 48 internal-RAM bytes set
// to 40H+i, and the given stack pointer, PC and call vector, so a test can check where each byte
// lands.
Bytes StopRecord(uint8_t sp, uint16_t pc, uint8_t vector) {
  Bytes r(StopRecordSize, 0);
  r[stop::ACC] = 0xAC;
  r[stop::IE] = 0x8A;
  r[stop::PSW] = 0x18;
  r[stop::B] = 0xBB;
  r[stop::TCON] = 0x55;
  r[stop::SP] = sp;
  r[stop::DPH] = 0x12;
  r[stop::DPL] = 0x34;
  r[stop::P2] = 0xA2;
  r[stop::CallVector] = vector;
  for (int i = 0; i < 48; ++i) r[size_t(stop::IRam + i)] = static_cast<uint8_t>(0x40 + i);
  r[stop::PCH] = static_cast<uint8_t>(pc >> 8);
  r[stop::PCL] = static_cast<uint8_t>(pc);
  return r;
}

// ReadState reads only while StatePending is set. Without it, no frame goes out and it returns
// false. A read clears the flag, so a second call returns false until a new start sets it again.
TEST_F(PortTest, ReadStateStoresTheStopRecord) {
  EXPECT_FALSE(port->ReadState()) << "nothing pending";
  EXPECT_TRUE(dev.Frames.empty());

  dev.StopRecord = StopRecord(0x30, 0x4321, 0);
  port->StatePending = 1;
  EXPECT_TRUE(port->ReadState());
  EXPECT_EQ(port->StatePending, 0);
  EXPECT_EQ(dev.Frames.at(0), (Bytes{CmdReadState, 0x00, 0x00, 0x3C}));
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 0xAC);
  EXPECT_EQ(cpu->Sfr(sfr::IE), 0x8A);
  EXPECT_EQ(cpu->Sfr(sfr::PSW), 0x18);
  EXPECT_EQ(cpu->Sfr(sfr::B), 0xBB);
  EXPECT_EQ(cpu->Sfr(sfr::TCON), 0x55);
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x30);
  // The record's DPH and DPL bytes, 12H and 34H, combine into DPTR 1234H.
  EXPECT_EQ(cpu->GetDPTR(), 0x1234);
  EXPECT_EQ(cpu->Sfr(sfr::P2), 0xA2);
  // The first record byte of internal RAM lands at IRam[0]. The 48th, 40H+47 = 6FH, lands at
  // IRam[2FH].
  EXPECT_EQ(cpu->IRam[0x00], 0x40);
  EXPECT_EQ(cpu->IRam[0x2F], 0x6F);
  EXPECT_EQ(cpu->PC, 0x4321);
  EXPECT_FALSE(port->ReadState()) << "read at most once per start";
}

// A nonzero call vector makes ReadState push the stopped PC and jump to the vector, like an
// interrupt entry. SP 07H and PC 1234H give IRam[08H]=34H (low byte first), IRam[09H]=12H, SP 09H
// and PC 000BH.
TEST_F(PortTest, ReadStateEntersAPendingInterrupt) {
  dev.StopRecord = StopRecord(0x07, 0x1234, 0x0B);
  port->StatePending = 1;
  ASSERT_TRUE(port->ReadState());
  EXPECT_EQ(cpu->IRam[0x08], 0x34);
  EXPECT_EQ(cpu->IRam[0x09], 0x12);
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x09);
  EXPECT_EQ(cpu->PC, 0x000B);
  // Addresses below 30H lie inside the 48-byte image just taken from the record. The push there
  // changes only the local image and sends no write.
  EXPECT_EQ(dev.Frames.size(), 1u) << "stack bytes below 30H are not written";

  // With the stack above 30H the pushed PC is written to the emulator.
  dev.Frames.clear();
  dev.StopRecord = StopRecord(0x30, 0xABCD, 0x03);
  port->StatePending = 1;
  ASSERT_TRUE(port->ReadState());
  // With SP 30H the pushes go to 31H and 32H, above the copied image. Each one is therefore also
  // sent as a CmdWriteIRam frame: low byte CDH first, then ABH.
  EXPECT_EQ(dev.Commands(), (Bytes{CmdReadState, CmdWriteIRam, CmdWriteIRam}));
  EXPECT_EQ(dev.Frames[1], (Bytes{CmdWriteIRam, 0x0A, 0x31, 0xCD}));
  EXPECT_EQ(dev.Frames[2], (Bytes{CmdWriteIRam, 0x0A, 0x32, 0xAB}));
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x32);
  EXPECT_EQ(cpu->PC, 0x0003);

  // The stack pointer wraps modulo 256.
  dev.StopRecord = StopRecord(0xFF, 0x0102, 0x13);
  // With SP FFH the first push wraps to 00H and takes the low byte 02H. The second goes to 01H and
  // takes 01H, leaving SP at 01H.
  port->StatePending = 1;
  ASSERT_TRUE(port->ReadState());
  EXPECT_EQ(cpu->IRam[0x00], 0x02);
  EXPECT_EQ(cpu->IRam[0x01], 0x01);
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x01);
}

// Named slots of the record are stored through RegisterDefs. With TCON's definition removed, its
// record byte is dropped and the old 01H stays. With IE's address moved, IE's byte 8AH is stored
// at B8H.
TEST_F(PortTest, ReadStateStoresNamedRegistersOnlyWhenDefined) {
  cpu->RegisterDefs.erase(cpu->RegisterDefs.begin() + cpu->FindRegister("TCON"));
  cpu->RegisterDefs[static_cast<size_t>(cpu->FindRegister("IE"))].Addr = 0xB8;  // moved to IP's slot
  cpu->Sfr(sfr::TCON) = 0x01;
  dev.StopRecord = StopRecord(0x07, 0, 0);
  port->StatePending = 1;
  ASSERT_TRUE(port->ReadState());
  EXPECT_EQ(cpu->Sfr(sfr::TCON), 0x01);
  EXPECT_EQ(cpu->Sfr(0xB8), 0x8A);
}

// The read-state reply here is only 3 bytes, so it is short. After the default reply
// resynchronises the link, ReadState still returns true, but PC 0777H and IRam[3] are left as they
// were.
TEST_F(PortTest, ResynchronisedStopRecordLeavesTheImage) {
  dev.Responder = [&](const Bytes& f) { return f[0] == CmdReadState ? Bytes{1, 2, 3} : dev.DefaultReply(f); };
  cpu->PC = 0x0777;
  cpu->IRam[3] = 0x33;
  port->StatePending = 1;
  EXPECT_TRUE(port->ReadState());
  EXPECT_EQ(cpu->PC, 0x0777);
  EXPECT_EQ(cpu->IRam[3], 0x33);
}

// Fills the image with the same register values StopRecord uses, 1..48 for internal RAM and PC
// BEEFH, so the resume block can be compared with fixed bytes.
void SetContext(TCPU& cpu) {
  for (int i = 0; i < 48; ++i) cpu.IRam[i] = static_cast<uint8_t>(i + 1);
  cpu.Sfr(sfr::P2) = 0xA2;
  cpu.Sfr(sfr::SP) = 0x5F;
  cpu.Sfr(sfr::PSW) = 0x18;
  cpu.Sfr(sfr::B) = 0xBB;
  cpu.Sfr(sfr::TCON) = 0x55;
  cpu.Sfr(sfr::ACC) = 0xAC;
  cpu.SetDPTR(0x1234);
  cpu.Sfr(sfr::IE) = 0x8A;
  cpu.PC = 0xBEEF;
}

// BuildResumeBlock returns the 48 internal-RAM bytes followed by a routine chosen by CpuType.
// Types 0 and 1 share the 55-byte routine A, giving 103 bytes in all. Types 2 to 5 share the
// 59-byte routine B, giving 107 bytes. The register values set by SetContext appear inside both
// routines.
TEST_F(PortTest, ResumeBlockVariants) {
  SetContext(*cpu);
  Bytes head;
  for (int i = 0; i < 48; ++i) head.push_back(static_cast<uint8_t>(i + 1));

  Bytes a = head;
  const Bytes routineA = {0x79, 0x02, 0x78, 0x2E, 0x90, 0x08, 0x02, 0xE0, 0xF7, 0x09, 0xA3, 0xD8, 0xFA, 0x90,
                          0x08, 0x00, 0xE0, 0xF8, 0xA3, 0xE0, 0xF9, 0x90, 0xC0, 0x20, 0xE0, 0x75, 0xA0, 0xA2,
                          0x75, 0x81, 0x5F, 0x75, 0xD0, 0x18, 0x75, 0xF0, 0xBB, 0x75, 0x88, 0x55, 0x75, 0x82,
                          0x80, 0xE0, 0x74, 0xAC, 0x90, 0x12, 0x34, 0x75, 0xA8, 0x8A, 0x02, 0xBE, 0xEF};
  a.insert(a.end(), routineA.begin(), routineA.end());
  for (uint8_t type : {0, 1}) {
    settings.CpuType = type;
    EXPECT_EQ(port->BuildResumeBlock(), a);
  }

  Bytes b = head;
  const Bytes routineB = {0x90, 0x7F, 0x0C, 0x79, 0x02, 0x78, 0x0E, 0x83, 0xE4, 0x93, 0xF7, 0x09, 0xA3, 0xD8, 0xF9,
                          0x90, 0x7F, 0x0A, 0xE4, 0x93, 0xF8, 0xA3, 0xE4, 0x93, 0xF9, 0x83, 0x90, 0x80, 0x40, 0xE4,
                          0x93, 0x75, 0x81, 0x5F, 0x75, 0xD0, 0x18, 0x75, 0xF0, 0xBB, 0x75, 0x88, 0x55, 0x75, 0x82,
                          0x00, 0xE4, 0x93, 0x74, 0xAC, 0x90, 0x12, 0x34, 0x75, 0xA8, 0x8A, 0x02, 0xBE, 0xEF};
  b.insert(b.end(), routineB.begin(), routineB.end());
  for (uint8_t type : {2, 3, 4, 5}) {
    settings.CpuType = type;
    EXPECT_EQ(port->BuildResumeBlock(), b);
  }

  // TCON, IE and P2 come through their register definitions; missing ones give 0.
  cpu->RegisterDefs.clear();
  settings.CpuType = 0;
  // With no definitions and CpuType 0, offsets 75, 87 and 99 of the 103-byte block hold 0. Offset
  // 78 still holds SP 5FH, which does not go through a definition.
  const Bytes bare = port->BuildResumeBlock();
  EXPECT_EQ(bare[75], 0);
  EXPECT_EQ(bare[87], 0);
  EXPECT_EQ(bare[99], 0);
  EXPECT_EQ(bare[78], 0x5F);
}

// StepTarget sends the resume frame, then CmdGo, then polls until CmdPollStop answers 0. Here the
// first two polls answer 1 and the third answers 0, so three polls go out, and the observer sees
// Running go true and then false.
TEST_F(PortTest, StepSendsResumeGoAndPollsUntilStopped) {
  SetContext(*cpu);
  settings.CpuType = 3;
  int polls = 0;
  dev.Responder = [&](const Bytes& f) {
    if (f[0] == CmdPollStop) return Bytes{static_cast<uint8_t>(++polls < 3 ? 1 : 0)};
    return dev.DefaultReply(f);
  };
  std::vector<bool> running;
  struct Obs : ICpuObserver {
    std::vector<bool>* log;
    void RunningChanged(bool r) override { log->push_back(r); }
  } obs;
  obs.log = &running;
  cpu->Observer = &obs;
  port->StepTarget();
  cpu->Observer = nullptr;

  EXPECT_EQ(dev.Commands(), (Bytes{CmdResume, CmdGo, CmdPollStop, CmdPollStop, CmdPollStop}));
  // The fourth byte, 107, is the length of the CpuType 3 block (48 + 59). It is followed by the
  // step mode byte and then the block itself.
  Bytes resume = {CmdResume, 0x01, 0x00, 107, ModeStep, 0x00, 0x00};
  const Bytes block = port->BuildResumeBlock();
  resume.insert(resume.end(), block.begin(), block.end());
  EXPECT_EQ(dev.Frames[0], resume);
  EXPECT_EQ(dev.Frames[1], (Bytes{CmdGo}));
  // The step leaves StatePending at 1, so the stop record is fetched later by ReadState rather
  // than by the step.
  EXPECT_EQ(port->StatePending, 1);
  EXPECT_EQ(running, (std::vector<bool>{true, false}));
  EXPECT_EQ(cpu->PC, 0xBEEF) << "the image changes only with the stop record";

  dev.Frames.clear();
  // With polls at 10 the first poll already answers 0, so RunTarget stops at once. Byte 4 of its
  // resume frame carries the run mode instead of the step mode.
  polls = 10;
  port->RunTarget();
  EXPECT_EQ(dev.Frames[0][4], ModeRun);
  EXPECT_FALSE(cpu->Running);
}

// A device that reports its line gone (the emulator unplugged or its
// process ended) ends a run at once, closes the port and asks once; the
// answer reaches the owner, who may connect again.
TEST_F(PortTest, LostLineEndsTheRunAndIsReportedOnce) {
  struct Case {
    const char* What;
    bool AnswerYes;
    std::function<void(TPort&, TFakeSerial&, TFakeHost&)> Provoke;
  };
  // The three cases lose the line during a running wait, during a plain read, and while idle. Each
  // starts from a freshly opened port, so the single question is counted per case.
  const Case cases[] = {
      {"during a run", false,
       [](TPort& port, TFakeSerial& dev, TFakeHost& host) {
         dev.PollAnswer = 1;  // the target keeps running until the line goes
         host.OnPump = [&] {
           // Losing the line at the third pump of the run's wait ends the run without any stop
           // being requested.
           if (host.Pumps == 3) dev.Lose();
         };
         port.RunTarget();
       }},
      {"during a read", true,
       [](TPort& port, TFakeSerial& dev, TFakeHost&) {
         dev.Lose();
         EXPECT_FALSE(port.ReadSfr(0x90));
         // Once the loss has closed the port, further reads fail without sending a frame or
         // asking.
         EXPECT_FALSE(port.ReadSfr(0x90)) << "a closed port is not asked about again";
       }},
      {"noticed by the device while idle", true,
       [](TPort& port, TFakeSerial& dev, TFakeHost&) {
         dev.NoticeLoss();
         // A second notice of the same loss does not ask a second question.
         dev.NoticeLoss();
         EXPECT_FALSE(port.ReadSfr(0x90)) << "offline now: nothing is read";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The old port is destroyed and Gone is cleared, so OpenPort succeeds on the same fake device.
    port.reset();
    dev.Gone = false;
    port = std::make_unique<TPort>(*cpu, host, dev, settings);
    ASSERT_TRUE(port->OpenPort());
    host.Questions.clear();
    host.YesNoAnswer = c.AnswerYes;
    std::vector<bool> dropped;
    port->LinkDropped = [&](bool again) { dropped.push_back(again); };
    // A marked code-cache entry shows whether the loss invalidates the cache.
    cpu->CodeCacheMap.Entries[3] = 1;
    c.Provoke(*port, dev, host);
    // Whatever the answer, a lost line leaves the port closed and Running and auto-step off. The
    // answer reaches LinkDropped unchanged, exactly once.
    EXPECT_EQ(host.Questions, std::vector<std::string>{TPort::NotConnectedText});
    EXPECT_EQ(dropped, std::vector<bool>{c.AnswerYes});
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(cpu->Running);
    EXPECT_FALSE(port->AutoStep.Active);
    EXPECT_EQ(cpu->CodeCacheMap.Entries[3], 0);
    host.OnPump = nullptr;
    dev.PollAnswer = 0;
  }
}

// The fake answers polls with 1 until it receives CmdBreak with argument 1, and with 0 after that.
// StopTarget, called from the third pump of the run's wait, clears Running and sends that break.
TEST_F(PortTest, StopDuringAnOnlineRunBreaksTheTarget) {
  bool broken = false;
  dev.Responder = [&](const Bytes& f) {
    if (f[0] == CmdBreak && f[1] == 1) broken = true;
    if (f[0] == CmdPollStop) return Bytes{static_cast<uint8_t>(broken ? 0 : 1)};
    return dev.DefaultReply(f);
  };
  host.OnPump = [&] {
    if (host.Pumps == 3) port->StopTarget();
  };
  port->RunTarget();
  EXPECT_FALSE(cpu->Running);
  const Bytes cmds = dev.Commands();
  ASSERT_GE(cmds.size(), 6u);
  // Stop: break and poll (a plain read now that Running is clear); the
  // abandoned outer wait then sends its own break.
  EXPECT_EQ(Bytes(cmds.begin(), cmds.begin() + 3), (Bytes{CmdResume, CmdGo, CmdPollStop}));
  EXPECT_EQ(dev.Frames[dev.Frames.size() - 3], (Bytes{CmdBreak, 0x01}));
  EXPECT_EQ(dev.Frames[dev.Frames.size() - 2], (Bytes{CmdPollStop}));
  EXPECT_EQ(dev.Frames.back(), (Bytes{CmdBreak, 0x01}));
}

// A command issued from inside the wait's message pump purges the poll
// reply; the wait asks again instead of hanging.
TEST_F(PortTest, ReentrantCommandDuringARunDoesNotHangTheWait) {
  // pollsAfter stays -1 until a CmdReadSfr arrives. From then on, the second poll reports the
  // stop. The ReadSfr at the second pump purges the pending poll reply, so the wait has to send
  // the poll again to see the stop. The StopTarget after 50 pumps only bounds the test.
  int pollsAfter = -1;
  dev.Responder = [&](const Bytes& f) {
    if (f[0] == CmdReadSfr) pollsAfter = 0;
    if (f[0] == CmdPollStop) {
      if (pollsAfter >= 0) ++pollsAfter;
      return Bytes{static_cast<uint8_t>(pollsAfter >= 2 ? 0 : 1)};
    }
    return dev.DefaultReply(f);
  };
  host.OnPump = [&] {
    if (host.Pumps == 2) {
      EXPECT_TRUE(port->ReadSfr(0x90));
    }
    if (host.Pumps > 50) port->StopTarget();
  };
  port->RunTarget();
  // Fewer than ten pumps and no CmdBreak show that the run ended on a poll answer, not on the
  // fallback stop.
  EXPECT_LT(host.Pumps, 10);
  const Bytes cmds = dev.Commands();
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), CmdBreak), 0) << "the run ended by itself";
  EXPECT_EQ(cmds.back(), CmdPollStop);
  // The nested ReadSfr still stored the value the fake returned for 90H.
  EXPECT_EQ(cpu->Sfr(0x90), TFakeSerial::Fill(0x90));
}

// With auto-step active, StopTarget turns auto-step off and clears Running locally without sending
// CmdBreak. The two changes counted are Set(true) and the stop's clear.
TEST_F(PortTest, StopWhileAutoSteppingSendsNoBreak) {
  int changes = 0;
  port->AutoStep.Changed = [&](bool) { ++changes; };
  port->AutoStep.Set(true);
  cpu->SetRunning(true);
  port->StopTarget();
  EXPECT_FALSE(port->AutoStep.Active);
  EXPECT_FALSE(cpu->Running);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(dev.Frames.empty());

  port->StopTarget();  // idle: nothing to break
  EXPECT_TRUE(dev.Frames.empty());
}

// Each address goes out as CmdBreakpoint with its high byte, its low byte, and 02H to set or 00H
// to clear. A second call with an equal list sends nothing, so only two frames go out.
TEST_F(PortTest, BreakpointsAreSentOnlyWhenTheSetChanges) {
  TLongIntList list;
  list.Add(0x0100);
  list.Add(0x1234);
  ASSERT_TRUE(port->SetBreakpoints(&list));
  ASSERT_TRUE(port->SetBreakpoints(&list));
  ASSERT_EQ(dev.Frames.size(), 2u);
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdBreakpoint, 0x01, 0x00, 0x02}));
  EXPECT_EQ(dev.Frames[1], (Bytes{CmdBreakpoint, 0x12, 0x34, 0x02}));
  EXPECT_EQ(cpu->ActiveBreakpoints, list);
  // Clearing the (empty) old set comes first, then the new one's progress.
  ASSERT_GE(host.Gauge.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(host.Gauge.end() - 4, host.Gauge.end()),
            (std::vector<std::string>{"max 2", "pos 0", "pos 1", "pos 2"}));

  dev.Frames.clear();
  TLongIntList other;
  other.Add(0x0200);
  // Changing the set clears each old address, 0100H and 1234H, before setting 0200H, which makes
  // three frames.
  ASSERT_TRUE(port->SetBreakpoints(&other));
  ASSERT_EQ(dev.Frames.size(), 3u);
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdBreakpoint, 0x01, 0x00, 0x00}));
  EXPECT_EQ(dev.Frames[1], (Bytes{CmdBreakpoint, 0x12, 0x34, 0x00}));
  EXPECT_EQ(dev.Frames[2], (Bytes{CmdBreakpoint, 0x02, 0x00, 0x02}));

  dev.Frames.clear();
  ASSERT_TRUE(port->SetBreakpoints(&cpu->ActiveBreakpoints)) << "its own list is equal";
  EXPECT_TRUE(dev.Frames.empty());

  // A null list clears the whole set, which here is one clear frame for 0200H.
  ASSERT_TRUE(port->SetBreakpoints(nullptr));
  EXPECT_EQ(dev.Frames.at(0), (Bytes{CmdBreakpoint, 0x02, 0x00, 0x00}));
  EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
}

// The fake gives no reply at all. The first clear frame is therefore followed by a resynchronising
// ping, and the user answers yes. ClearBreakpoints stops there and returns false, yet
// ActiveBreakpoints is still emptied.
TEST_F(PortTest, FailedBreakpointStillEmptiesTheSet) {
  TLongIntList list;
  for (int a : {1, 2, 3}) list.Add(a);
  ASSERT_TRUE(port->SetBreakpoints(&list));
  dev.Frames.clear();
  host.YesNoAnswer = true;
  dev.Responder = [](const Bytes&) { return Bytes{}; };
  EXPECT_FALSE(port->ClearBreakpoints());
  EXPECT_EQ(dev.Commands(), (Bytes{CmdBreakpoint, CmdPing}));
  EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
}

// Offline, the list is only copied into ActiveBreakpoints: no frames are sent and no progress
// gauge is shown.
TEST_F(PortTest, OfflineBreakpointsAreOnlyCopied) {
  GoOffline();
  TLongIntList list;
  list.Add(0x0042);
  ASSERT_TRUE(port->SetBreakpoints(&list));
  EXPECT_EQ(cpu->ActiveBreakpoints, list);
  ASSERT_TRUE(port->ClearBreakpoints());
  EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
  EXPECT_TRUE(dev.Frames.empty());
  EXPECT_TRUE(host.Gauge.empty());
}

// ---- reset

TEST_F(PortTest, OfflineResetUsesTheLoadedCodeBegin) {
  // An offline reset sets every SFR to 0 except SP, which becomes 07H, clears the breakpoints and
  // takes PC from CodeBeginProvider. A provider value of FFFFH, or no provider at all, gives PC 0.
  GoOffline();
  int resets = 0;
  port->TargetWasReset = [&] { ++resets; };
  for (uint16_t begin : {uint16_t{0x0200}, uint16_t{0xFFFF}}) {
    TLongIntList list;
    list.Add(5);
    port->SetBreakpoints(&list);
    std::fill(std::begin(cpu->SFR), std::end(cpu->SFR), 0x77);
    cpu->PC = 0x1111;
    port->CodeBeginProvider = [&] { return begin; };
    port->ResetTarget();
    EXPECT_EQ(cpu->PC, begin == 0xFFFF ? 0 : begin);
    EXPECT_EQ(cpu->Sfr(sfr::SP), 0x07);
    EXPECT_EQ(cpu->Sfr(sfr::ACC), 0x00);
    EXPECT_EQ(cpu->Sfr(0xFF), 0x00);
    EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
  }
  port->CodeBeginProvider = nullptr;
  port->ResetTarget();
  EXPECT_EQ(cpu->PC, 0);
  EXPECT_TRUE(dev.Frames.empty());
}

// The online reset sequence is hold 1, a reset, break 0, hold 0, a second reset, then a read of P2
// (A0H) from the emulator.
const Bytes ResetSequence = {CmdHold, CmdResetA, CmdBreak, CmdHold, CmdResetB, CmdReadSfr};

// With NeedsInit 0 the reset skips the initialisation download. Breakpoints are dropped locally
// without clear frames, the code cache is invalidated, and TargetWasReset fires once. P2 takes the
// value read from the device.
TEST_F(PortTest, ResetWithoutInitialisation) {
  port->NeedsInit = 0;
  TLongIntList list;
  list.Add(0x10);
  port->SetBreakpoints(&list);
  dev.Frames.clear();
  int resets = 0;
  port->TargetWasReset = [&] { ++resets; };
  cpu->CodeCacheMap.Entries[7] = 1;
  port->ResetTarget();
  EXPECT_EQ(dev.Commands(), ResetSequence) << "the emulator's breakpoints are not cleared one by one";
  EXPECT_EQ(dev.Frames[0], (Bytes{CmdHold, 1}));
  EXPECT_EQ(dev.Frames[2], (Bytes{CmdBreak, 0}));
  EXPECT_EQ(dev.Frames[3], (Bytes{CmdHold, 0}));
  EXPECT_EQ(dev.Frames[5], (Bytes{CmdReadSfr, 0xA0}));
  EXPECT_EQ(cpu->Sfr(sfr::P2), TFakeSerial::Fill(0xA0));
  EXPECT_EQ(cpu->PC, 0);
  EXPECT_EQ(cpu->Sfr(sfr::SP), 7);
  EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
  EXPECT_EQ(cpu->CodeCacheMap.Entries[7], 0);
  EXPECT_EQ(resets, 1);
}

// Packs bytes for the monitor download. It writes a big-endian word count of (size+1)/2, then each
// pair with its odd byte first; an odd size is padded with 0. For {A,B,C}, the count 2 gives
// {00,02,B,A,00,C}.
Bytes Swapped(std::span<const uint8_t> data) {
  const size_t words = (data.size() + 1) / 2;
  Bytes p = {static_cast<uint8_t>(words >> 8), static_cast<uint8_t>(words)};
  for (size_t i = 0; i < words; ++i) {
    p.push_back(2 * i + 1 < data.size() ? data[2 * i + 1] : 0);
    p.push_back(data[2 * i]);
  }
  return p;
}

TEST_F(PortTest, ResetWithFullInitialisation) {
  struct Case {
    uint8_t cpu, ram, rom;
    const TInitDataSet* set;
    int variant;
  };
  // As (CpuType, Ram, Rom), set A covers (0,0,0) to (1,1,1), with third-block variants 0 to 3 in
  // row order. Set B, for types 2 and 5, always uses variant 0.
  const Case cases[] = {
      {0, 0, 0, &InitDataSetA(), 0}, {0, 0, 1, &InitDataSetA(), 1}, {1, 1, 0, &InitDataSetA(), 2},
      {1, 1, 1, &InitDataSetA(), 3}, {2, 1, 1, &InitDataSetB(), 0}, {5, 0, 0, &InitDataSetB(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cpu " << int(c.cpu) << " ram " << int(c.ram) << " rom " << int(c.rom));
    settings.CpuType = c.cpu;
    settings.Ram = c.ram;
    settings.Rom = c.rom;
    // NeedsInit 1 makes ResetTarget run the download before the reset sequence.
    port->NeedsInit = 1;
    dev.Frames.clear();
    host.Gauge.clear();
    port->ResetTarget();
    // The download runs ping, query, key, start and hold, then sends the first block, the monitor
    // words and the chosen third block, and finally the usual reset sequence.
    const Bytes expected = {CmdPing,      CmdInitQuery, CmdInitKey, CmdInitStart, CmdHold, CmdLoadBlock, CmdLoadWords,
                            CmdLoadBlock, CmdHold,      CmdResetA,  CmdBreak,     CmdHold, CmdResetB,    CmdReadSfr};
    ASSERT_EQ(dev.Commands(), expected);
    EXPECT_EQ(dev.Frames[0], (Bytes{CmdPing, 0x00, 0x6F}));
    EXPECT_EQ(dev.Frames[2], (Bytes{CmdInitKey, 0xAA}));
    EXPECT_EQ(dev.Frames[4], (Bytes{CmdHold, 0x01}));
    Bytes first = {CmdLoadBlock};
    first.insert(first.end(), c.set->FirstBlock.begin(), c.set->FirstBlock.end());
    EXPECT_EQ(dev.Frames[5], first);
    Bytes words = {CmdLoadWords};
    const Bytes w = Swapped(c.set->Monitor);
    words.insert(words.end(), w.begin(), w.end());
    EXPECT_EQ(dev.Frames[6], words);
    Bytes third = {CmdLoadBlock};
    // The third block sent is slice number variant, ConfigBlockSize bytes long, taken from
    // ThirdBlocks.
    const auto block = c.set->ThirdBlocks.subspan(size_t(c.variant) * ConfigBlockSize, ConfigBlockSize);
    third.insert(third.end(), block.begin(), block.end());
    EXPECT_EQ(dev.Frames[7], third);
    // The gauge gets a maximum of 5 and is advanced from 0 to 5, with 5 reported twice at the end.
    EXPECT_EQ(host.Gauge,
              (std::vector<std::string>{"max 5", "pos 0", "pos 1", "pos 2", "pos 3", "pos 4", "pos 5", "pos 5"}));
    // A successful download clears NeedsInit, so later resets skip it.
    EXPECT_EQ(port->NeedsInit, 0);
  }
}

TEST_F(PortTest, MonitorWordsAreSwappedAndPadded) {
  settings.CpuType = 0;  // 1977 bytes: odd
  // OpenPort in the fixture left NeedsInit at 1, so this reset downloads, and frame 6 carries the
  // monitor words.
  port->ResetTarget();
  const Bytes& f = dev.Frames.at(6);
  // 1977 bytes round up to 989 words, which is 1978 data bytes, plus the command byte and the
  // 2-byte count.
  ASSERT_EQ(f.size(), 1u + 2 + 1978);
  EXPECT_EQ(f[1], 989 >> 8);
  EXPECT_EQ(f[2], 989 & 0xFF);
  const auto mon = InitDataSetA().Monitor;
  EXPECT_EQ(f[3], mon[1]);
  EXPECT_EQ(f[4], mon[0]);
  // For an odd size the last pair is the pad byte 0 followed by the final byte, mon[1976].
  EXPECT_EQ(f[f.size() - 2], 0x00) << "pad byte";
  EXPECT_EQ(f.back(), mon[1976]);
}

// The initialisation ping is recognised by its 3-byte frame; the resynchronising ping is 2 bytes.
// A wrong answer abandons the reset at once. A 1-byte answer is short and triggers a
// resynchronising ping, whose good answer still delivers nothing, so the reset is abandoned too.
// Either way NeedsInit stays 1 and TargetWasReset is not called, yet PC is already 0.
TEST_F(PortTest, FailedInitialisationPingAbandonsTheReset) {
  struct Case {
    Bytes initAnswer;  // answer to the initialisation ping
    Bytes commands;
  };
  const Case cases[] = {
      {{0x74, 0x8C, 0}, {CmdPing}},
      {{0x74}, {CmdPing, CmdPing}},  // short: a good resynchronisation still delivers nothing
  };
  for (const Case& c : cases) {
    dev.Frames.clear();
    dev.Responder = [&](const Bytes& f) {
      if (f[0] == CmdPing && f.size() == 3) return c.initAnswer;
      return dev.DefaultReply(f);
    };
    int resets = 0;
    port->TargetWasReset = [&] { ++resets; };
    cpu->PC = 0x1234;
    port->ResetTarget();
    EXPECT_EQ(dev.Commands(), c.commands);
    EXPECT_EQ(port->NeedsInit, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(cpu->PC, 0);
  }
}

// Compares each compiled initialisation array with its file under resources/initdata and checks
// its size. Monitor arrays must have 02H at 00H, 03H, 0BH, 13H and 1BH. Every ConfigBlockSize step
// of a block array must begin with ConfigSignature.
TEST(InitData, SizesAndStructure) {
  struct Case {
    const char* file;
    std::span<const uint8_t> compiled;
    size_t size;
    bool monitor;
  };
  const Case cases[] = {
      {"set_a_first.bin", InitDataSetA().FirstBlock, 1853, false},
      {"set_a_monitor.bin", InitDataSetA().Monitor, 1977, true},
      {"set_a_third.bin", InitDataSetA().ThirdBlocks, 4 * 1853, false},
      {"set_b_first.bin", InitDataSetB().FirstBlock, 1853, false},
      {"set_b_monitor.bin", InitDataSetB().Monitor, 1786, true},
      {"set_b_third.bin", InitDataSetB().ThirdBlocks, 1853, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(WB51_SOURCE_DIR) + "/resources/initdata/" + c.file, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty vector, and the comparison then
    // fails.
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, Bytes(c.compiled.begin(), c.compiled.end())) << "compiled in unchanged";
    ASSERT_EQ(c.compiled.size(), c.size);
    if (c.monitor) {
      for (size_t v : {0x00, 0x03, 0x0B, 0x13, 0x1B}) EXPECT_EQ(c.compiled[v], 0x02) << "LJMP at " << v;
    } else {
      for (size_t k = 0; k < c.size; k += ConfigBlockSize)
        EXPECT_TRUE(std::equal(ConfigSignature.begin(), ConfigSignature.end(), c.compiled.begin() + long(k)));
    }
  }
}

// ---- offline stepping and running

TEST_F(PortTest, OfflineStepExecutesOneInstruction) {
  // Offline, StepTarget executes one instruction in the simulator and leaves Running false.
  GoOffline();
  cpu->Code[0] = 0x04;  // INC A
  port->StepTarget();
  EXPECT_EQ(cpu->PC, 1);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 1);
  EXPECT_FALSE(cpu->Running);
}

// A breakpoint at the start address does not stop the run before the first instruction. INC A
// runs, SJMP returns to 0000H, and only then does the breakpoint stop the run, with ACC 1.
TEST_F(PortTest, OfflineRunStopsAtABreakpointAfterOneInstruction) {
  GoOffline();
  cpu->Code[0] = 0x04;  // 0000: INC A
  cpu->Code[1] = 0x80;  // 0001: SJMP 0000
  cpu->Code[2] = 0xFD;
  TLongIntList list;
  list.Add(0x0000);
  port->SetBreakpoints(&list);
  port->RunTarget();
  EXPECT_EQ(cpu->PC, 0x0000);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 1) << "the instruction at the start is executed first";
  EXPECT_FALSE(cpu->Running);
}

// SJMP $ never reaches a breakpoint, so the run loops, pumping the host, until StopTarget at the
// second pump clears Running. That makes exactly two pumps.
TEST_F(PortTest, OfflineRunEndsWhenStopClearsRunning) {
  GoOffline();
  cpu->Code[0] = 0x80;  // SJMP $
  cpu->Code[1] = 0xFE;
  host.OnPump = [&] {
    if (host.Pumps == 2) port->StopTarget();
  };
  port->RunTarget();
  EXPECT_EQ(host.Pumps, 2);
  EXPECT_FALSE(cpu->Running);
  EXPECT_EQ(cpu->PC, 0);
}

// The run reads ActiveBreakpoints as it goes. The breakpoint at 0001H added during the first pump
// stops it at PC 1 before a second pump.
TEST_F(PortTest, OfflineRunSeesBreakpointsChangedWhileItRuns) {
  GoOffline();
  cpu->Code[0] = 0x04;  // INC A
  cpu->Code[1] = 0x80;  // SJMP 0000
  cpu->Code[2] = 0xFD;
  host.OnPump = [&] {
    if (host.Pumps == 1) cpu->ActiveBreakpoints.Add(0x0001);
    if (host.Pumps > 3) port->StopTarget();
  };
  port->RunTarget();
  EXPECT_EQ(host.Pumps, 1);
  EXPECT_EQ(cpu->PC, 1);
}

}  // namespace
}  // namespace wb51::test
