/*
 * Emulates the in-circuit emulator's side of the serial link on a simulated 8051 image. Feed
 * appends host bytes to In, asks CommandLength how long the leading command is, cuts off each
 * complete frame and passes it to Execute. Execute changes the image or reads it and queues
 * answers through Reply into Out, which TakeOutput hands over. Reply applies the configured reply
 * faults by counting replies. A go command sets IsRunning, after which the caller's Run calls step
 * the image until a breakpoint or a break command. Initialisation commands are only checked and
 * logged, with MonitorSet carrying the set that LoadWords recognised over to LoadBlock.
 */
#include "IceEmulator.h"

#include <utility>

#include <algorithm>
#include <cstring>

#include "common/HexText.h"
#include "link/InitData.h"
#include "link/Protocol.h"
#include "mcu/Simulator.h"

namespace wb51::ice {

using namespace proto;

namespace {

// True only when block is exactly ConfigBlockSize bytes long and data starts with those bytes; a
// block of any other size never matches.
bool Matches(const uint8_t* data, std::span<const uint8_t> block) {
  return block.size() == ConfigBlockSize && std::equal(block.begin(), block.end(), data);
}

}  // namespace

// ResetCpu gives the image its power-on registers: PC 0, SP 07H, ports FFH.
TIceEmulator::TIceEmulator(TFaults faults) : Faults(faults), Image(std::make_unique<TCPU>()) { ResetCpu(); }

void TIceEmulator::Event(const std::string& text) {
  if (Log) Log(text);
}

// Silence is checked before counting, so with SilentAfter 2 replies 1 and 2 go out and nothing
// follows, not even ping answers. Ping answers are never counted. Drop, short and delay compare
// the count after the increment, so DropReply 1 hits the first reply and 0 never matches. A
// delayed reply is still queued; only ReplyDelay is set.
void TIceEmulator::Reply(std::vector<uint8_t> bytes, bool resyncPing) {
  const bool silent = Faults.SilentAfter >= 0 && Replies >= Faults.SilentAfter;
  if (resyncPing) {
    if (!silent) Out.insert(Out.end(), bytes.begin(), bytes.end());
    return;
  }
  if (silent) return;
  ++Replies;
  if (Replies == Faults.DropReply) {
    Event("fault: dropped reply " + std::to_string(Replies));
    return;
  }
  if (Replies == Faults.DelayReply) {
    ReplyDelay = std::chrono::milliseconds(Faults.DelayMs);
    Event("fault: delayed reply " + std::to_string(Replies));
  }
  if (Replies == Faults.ShortReply && !bytes.empty()) {
    bytes.pop_back();
    Event("fault: short reply " + std::to_string(Replies));
  }
  Out.insert(Out.end(), bytes.begin(), bytes.end());
}

// Swapping leaves Out empty, so each queued byte is handed out once.
std::vector<uint8_t> TIceEmulator::TakeOutput() {
  std::vector<uint8_t> out;
  out.swap(Out);
  return out;
}

// Lengths include the command byte, and counts are big-endian words. Example: CmdWriteCode with
// count bytes 00H 03H at offsets 3 and 4 needs 5 + 3 = 8 bytes. CmdLoadWords with a count of 4
// needs 3 + 8.
long TIceEmulator::CommandLength() const {
  if (In.empty()) return 0;
  const size_t have = In.size();
  auto word = [&](size_t at) { return static_cast<long>(In[at]) << 8 | In[at + 1]; };
  const uint8_t cmd = In[0];
  const int fixed = FixedPayloadLength(cmd);
  if (fixed >= 0) return 1 + fixed;
  switch (cmd) {
    case CmdPing:
      // 8BH alone is a resynchronisation ping; the initialisation payload is
      // any byte followed by 6FH, so 8BH there is told apart by the 6FH.
      if (have < 2) return 0;
      // A second byte other than the resync byte means an initialisation ping of three bytes.
      // After a resync byte, a third byte equal to PingInitSecond still makes three bytes; any
      // other third byte is left to start the next command.
      if (In[1] != PingResync) return 3;
      if (have >= 3) return In[2] == PingInitSecond ? 3 : 2;
      return 0;  // CompleteQuietPing decides once no further byte comes
    case CmdResume:
      return have < 7 ? 0 : 7 + word(2);
    case CmdWriteXData:
    case CmdWriteCode:
      return have < 5 ? 0 : 5 + word(3);
    case CmdLoadWords:
      return have < 3 ? 0 : 3 + 2 * word(1);
    default:
      return -1;
  }
}

// An unknown command byte is dropped on its own and parsing restarts at the next byte. The frame
// is removed from In before Execute runs, so replies never see it again.
void TIceEmulator::Feed(const uint8_t* data, size_t count) {
  In.insert(In.end(), data, data + count);
  for (;;) {
    const long n = CommandLength();
    if (n < 0) {
      Event("error: unknown command " + std::to_string(In[0]));
      In.erase(In.begin());
      continue;
    }
    if (n == 0 || In.size() < static_cast<size_t>(n)) return;
    std::vector<uint8_t> frame(In.begin(), In.begin() + n);
    In.erase(In.begin(), In.begin() + n);
    Execute(frame);
  }
}

// Acts only when In holds exactly the two resync bytes; the two-byte frame makes Execute answer it
// as a resync ping.
void TIceEmulator::CompleteQuietPing() {
  if (In.size() != 2 || In[0] != CmdPing || In[1] != PingResync) return;
  const std::vector<uint8_t> frame(In);
  In.clear();
  Execute(frame);
}

// Resetting the delay to zero makes it apply to one batch of output only.
std::chrono::milliseconds TIceEmulator::TakeReplyDelay() { return std::exchange(ReplyDelay, {}); }

void TIceEmulator::DiscardPartialCommand() {
  if (In.empty()) return;
  Event("error: incomplete command " + std::to_string(In[0]) + " discarded (" + std::to_string(In.size()) + " bytes)");
  In.clear();
}

// Only run state, breakpoints, PC and SFRs are reset; internal RAM, code and XData keep their
// contents.
void TIceEmulator::ResetCpu() {
  IsRunning = false;
  Breakpoints.reset();
  Image->PC = 0;
  std::memset(Image->SFR, 0, sizeof Image->SFR);
  Image->Sfr(sfr::SP) = 0x07;
  for (uint8_t p : {sfr::P0, sfr::P1, sfr::P2, sfr::P3}) Image->Sfr(p) = 0xFF;
}

void TIceEmulator::Stop(const char* why) {
  IsRunning = false;
  Event(std::string("stop ") + Hex4(Image->PC) + " " + why);
}

// The breakpoint test follows each instruction, so a run started on a breakpoint address leaves it
// before it can stop. The loop ends on a stop or once budget instructions have run.
void TIceEmulator::Run(int budget) {
  for (int i = 0; IsRunning && i < budget; ++i) {
    SimulateInstruction(*Image);
    if (Breakpoints.test(Image->PC)) Stop("breakpoint");
  }
}

// The layout is chosen by block size alone. Every check comes before any write, so a rejected
// block leaves the image unchanged.
void TIceEmulator::Resume(const std::vector<uint8_t>& block) {
  const bool a = block.size() == ResumeLayoutA.Size;
  if (!a && block.size() != ResumeLayoutB.Size) {
    Event("error: resume block of " + std::to_string(block.size()) + " bytes");
    return;
  }
  const TResumeLayout& lay = a ? ResumeLayoutA : ResumeLayoutB;
  const uint8_t* routine = a ? ResumeRoutineA.data() : ResumeRoutineB.data();
  const int patched[] = {lay.P2, lay.SP, lay.PSW, lay.B, lay.TCON, lay.ACC, lay.DPH, lay.DPL, lay.IE, lay.PCH, lay.PCL};
  // Bytes past the internal RAM copy must equal the resume routine, except the offsets that carry
  // register values. A negative P2 offset never matches an index, so it excludes nothing.
  for (size_t i = ResumeIRamBytes; i < block.size(); ++i) {
    if (std::find(std::begin(patched), std::end(patched), static_cast<int>(i)) != std::end(patched)) continue;
    if (block[i] != routine[i - ResumeIRamBytes]) {
      Event("error: resume routine differs at offset " + std::to_string(i));
      return;
    }
  }
  std::memcpy(Image->IRam, block.data(), ResumeIRamBytes);
  auto at = [&](int offset) { return block[static_cast<size_t>(offset)]; };
  // A negative P2 offset means the layout carries no P2, so the current P2 stays.
  if (lay.P2 >= 0) Image->Sfr(sfr::P2) = at(lay.P2);
  Image->Sfr(sfr::SP) = at(lay.SP);
  Image->Sfr(sfr::PSW) = at(lay.PSW);
  Image->Sfr(sfr::B) = at(lay.B);
  Image->Sfr(sfr::TCON) = at(lay.TCON);
  Image->Sfr(sfr::ACC) = at(lay.ACC);
  Image->Sfr(sfr::DPH) = at(lay.DPH);
  Image->Sfr(sfr::DPL) = at(lay.DPL);
  Image->Sfr(sfr::IE) = at(lay.IE);
  Image->PC = static_cast<uint16_t>(at(lay.PCH) << 8 | at(lay.PCL));
  Event(std::string("resume ") + (a ? "A" : "B") + " pc " + Hex4(Image->PC));
}

// The block is only identified and logged; the image is not changed. With MonitorSet 0 it is taken
// as the first block; afterwards it is compared against the third blocks of the recognised set.
void TIceEmulator::LoadBlock(const uint8_t* data) {
  if (!std::equal(ConfigSignature.begin(), ConfigSignature.end(), data)) {
    Event("error: configuration block without signature");
    return;
  }
  if (MonitorSet == 0) {
    const char* set = Matches(data, InitDataSetA().FirstBlock)   ? "A"
                      : Matches(data, InitDataSetB().FirstBlock) ? "B"
                                                                 : "?";
    Event(std::string("init first block ") + set);
    return;
  }
  if (MonitorSet == 'A') {
    for (int k = 0; k < ThirdBlockVariantsA; ++k)
      if (Matches(data, InitDataSetA().ThirdBlock(k))) {
        Event("init set A variant " + std::to_string(k));
        return;
      }
  } else if (Matches(data, InitDataSetB().ThirdBlock(0))) {
    Event("init set B");
    return;
  }
  Event(std::string("init set ") + MonitorSet + " third block (unknown data)");
}

// Each payload word is stored low byte first: 12H 34H becomes 34H 12H. The byte count alone
// chooses the set, and the five vector addresses must each hold 02H. The monitor is not copied
// into code memory.
void TIceEmulator::LoadWords(const uint8_t* payload, size_t words) {
  std::vector<uint8_t> image(words * 2);
  for (size_t i = 0; i < words; ++i) {
    image[2 * i] = payload[2 * i + 1];
    image[2 * i + 1] = payload[2 * i];
  }
  if (image.size() == MonitorSizeA + 1)
    MonitorSet = 'A';
  else if (image.size() == MonitorSizeB)
    MonitorSet = 'B';
  else {
    MonitorSet = '?';
    Event("error: monitor of " + std::to_string(image.size()) + " bytes");
    return;
  }
  for (size_t v : {0x00, 0x03, 0x0B, 0x13, 0x1B})
    if (image[v] != 0x02) {
      Event("error: monitor has no LJMP at " + Hex4(static_cast<unsigned>(v)));
      return;
    }
  Event(std::string("init monitor ") + MonitorSet);
}

void TIceEmulator::Execute(const std::vector<uint8_t>& f) {
  TCPU& c = *Image;
  auto word = [&](size_t at) { return static_cast<uint16_t>(f[at] << 8 | f[at + 1]); };
  switch (f[0]) {
    // Unset stop-record fields stay zero; CallVector comes straight from the fault settings.
    case CmdReadState: {
      std::vector<uint8_t> r(StopRecordSize, 0);
      r[stop::ACC] = c.Sfr(sfr::ACC);
      r[stop::IE] = c.Sfr(sfr::IE);
      r[stop::PSW] = c.Sfr(sfr::PSW);
      r[stop::B] = c.Sfr(sfr::B);
      r[stop::TCON] = c.Sfr(sfr::TCON);
      r[stop::SP] = c.Sfr(sfr::SP);
      r[stop::DPH] = c.Sfr(sfr::DPH);
      r[stop::DPL] = c.Sfr(sfr::DPL);
      r[stop::P2] = c.Sfr(sfr::P2);
      r[stop::CallVector] = Faults.CallVector;
      std::memcpy(&r[stop::IRam], c.IRam, stop::IRamBytes);
      r[stop::PCH] = static_cast<uint8_t>(c.PC >> 8);
      r[stop::PCL] = static_cast<uint8_t>(c.PC);
      Event("stop record pc " + Hex4(c.PC));
      Reply(r);
      break;
    }
    // Mode, byte 4, decides whether the next go steps or runs. A bad header is logged, but the
    // block is still applied.
    case CmdResume:
      if (f[1] != 0x01 || f[5] != 0 || f[6] != 0) Event("error: resume header");
      Mode = f[4];
      Resume(std::vector<uint8_t>(f.begin() + 7, f.end()));
      Ack();
      break;
    // The acknowledgement is queued before stepping, so it precedes anything the step produces.
    case CmdGo:
      Ack();
      if (Mode == ModeStep) {
        SimulateInstruction(c);
        Stop("step");
      } else {
        IsRunning = true;
        Event("run from " + Hex4(c.PC));
      }
      break;
    case CmdReadSfr:
      Reply({c.Sfr(f[1])});
      break;
    case CmdWriteSfr:
      if (f[1] < 0x80) Event("error: SFR write below 80H");
      c.Sfr(f[1]) = f[2];
      Ack();
      break;
    case CmdReadXData:
    case CmdReadCode: {
      // Addresses wrap at 64K: a start of FFFFH with a count of 2 reads FFFFH, then 0000H.
      const uint8_t* mem = f[0] == CmdReadCode ? c.Code : c.XData;
      const uint32_t a = word(1), n = word(3);
      std::vector<uint8_t> r(n);
      for (uint32_t i = 0; i < n; ++i) r[i] = mem[(a + i) & 0xFFFF];
      Reply(r);
      break;
    }
    case CmdWriteXData:
    case CmdWriteCode: {
      uint8_t* mem = f[0] == CmdWriteCode ? c.Code : c.XData;
      const uint32_t a = word(1), n = word(3);
      for (uint32_t i = 0; i < n; ++i) mem[(a + i) & 0xFFFF] = f[5 + i];
      Ack();
      break;
    }
    case CmdReadIRam:
      Reply({c.IRam[f[2]]});
      break;
    case CmdWriteIRam:
      if (f[2] < FirstTransferredIRam) Event("error: internal RAM write below 30H");
      c.IRam[f[2]] = f[3];
      Ack();
      break;
    case CmdBreak:
      Ack();
      // The acknowledgement is sent either way; the image stops only for argument 1 while running.
      if (f[1] == 1 && IsRunning) Stop("break");
      break;
    case CmdPollStop:
      Reply({static_cast<uint8_t>(IsRunning ? 1 : 0)});
      break;
    case CmdPing:
      // A two-byte frame is always a resync ping. Its answer bypasses the reply count, and with
      // BadPing its first byte is 'x'.
      if (f.size() == 2) {
        Reply({static_cast<uint8_t>(Faults.BadPing ? 'x' : PingAnswer0), PingAnswer1, 0x00}, true);
      } else {
        Event("init ping");
        Reply({PingAnswer0, PingAnswer1, 0x00});
      }
      break;
    case CmdInitQuery:
      Reply({'I', 'C', 'E'});
      break;
    case CmdInitKey:
      if (f[1] != InitKey) Event("error: initialisation key");
      Ack();
      break;
    case CmdInitStart:
      // Clearing MonitorSet makes the next LoadBlock treat its data as a first block again.
      MonitorSet = 0;
      Ack();
      break;
    case CmdLoadBlock:
      LoadBlock(&f[1]);
      Ack();
      break;
    case CmdLoadWords:
      LoadWords(&f[3], word(1));
      Ack();
      break;
    case CmdHold:
      Ack();
      break;
    case CmdResetA:
      ResetCpu();
      Event("reset");
      Ack();
      break;
    case CmdResetB:
      Ack();
      break;
    case CmdBreakpoint: {
      // The address is a big-endian word; an unknown mode changes nothing but is still
      // acknowledged.
      const uint16_t a = word(1);
      if (f[3] == BreakpointSet)
        Breakpoints.set(a);
      else if (f[3] == BreakpointClear)
        Breakpoints.reset(a);
      else
        Event("error: breakpoint mode " + std::to_string(f[3]));
      Event("breakpoints " + std::to_string(Breakpoints.count()));
      Ack();
      break;
    }
    default:
      Event("error: unhandled command " + std::to_string(f[0]));
      break;
  }
}

}  // namespace wb51::ice
