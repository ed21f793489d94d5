/*
 * Drives the emulator link over the serial device and, with the port closed, falls back to the
 * machine or instruction simulator. Every command goes through SendCommand, which purges the
 * device, writes one frame and records it under a serial number. ReadReply or the message-pumping
 * WaitReply then collects a reply of known length, and Exchange pairs the two. Memory, IRAM and
 * SFR transfers, breakpoint programming, the reset download and the resume block are all built on
 * Exchange. A lost line, found by LineUp, a failed read or a failed poll, ends in DeviceLost,
 * which closes the port and asks the user once per OpenPort.
 */
#include "link/Port.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstring>
#include <memory>

#include "link/InitData.h"
#include "link/Protocol.h"
#include "mcu/MachineSim.h"
#include "mcu/Simulator.h"

namespace wb51 {

using namespace proto;

namespace {
// High and low bytes of a 16-bit value, sent high first in every frame: Hi(1234H) is 12H and
// Lo(1234H) is 34H.
uint8_t Hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t Lo(uint16_t v) { return static_cast<uint8_t>(v); }
}  // namespace

// Claims cpu.Writer so that target writes made through the CPU reach this port, and routes the
// device's loss notice to DeviceLost.
TPort::TPort(TCPU& cpu, IHost& host, ISerialDevice& device, const TEmulatorSettings& settings)
    : Cpu(cpu), Host(host), Device(device), Settings(settings) {
  Cpu.Writer = this;
  Device.SetLostHandler([this] { DeviceLost(); });
}

// The loss handler is unhooked before ClosePort so that closing here cannot call back into
// DeviceLost. Writer is only cleared while it still points at this port.
TPort::~TPort() {
  Device.SetLostHandler({});
  if (Cpu.Writer == this) Cpu.Writer = nullptr;
  ClosePort();
}

// ---------------------------------------------------------------- port

std::string TPort::PortName(uint8_t choice) {
  // Indices 4 and 5 are the parallel-port entries and map to an empty name, which OpenPort treats
  // as a failure.
  static const char* const names[] = {"COM1", "COM2", "COM3", "COM4", "", ""};
  return choice < 6 ? names[choice] : "";
}

// NeedsInit is set on every open, so the first online ResetTarget afterwards downloads the full
// initialisation. LossReported is reset so that a later loss is reported again.
bool TPort::OpenPort() {
  NeedsInit = 1;
  StatePending = 0;
  LossReported = false;
  if (Device.IsOpen()) Device.Close();
  const std::string name = PortName(Settings.PortChoice);
  if (name.empty() || !Device.Open(name)) {
    Host.ShowMessage(std::string(OpenFailedText) + name);
    return false;
  }
  Opened = true;
  // Drops anything the device buffered before this open.
  Device.Purge();
  return true;
}

void TPort::ClosePort() {
  Opened = false;
  if (Device.IsOpen()) Device.Close();
}

// Opened tells a device the engine closed itself (nothing to report) from one whose line went away
// (reported once through DeviceLost).
bool TPort::LineUp() {
  if (Device.IsOpen()) return true;
  // Closed without ClosePort: the device found its line gone.
  if (Opened) DeviceLost();
  return false;
}

bool TPort::IsOpen() const { return Device.IsOpen(); }

// The purge comes before the write so that no stale byte is taken as part of this command's reply.
// CommandSerial and LastFrame let WaitReply notice a command sent while it pumps messages. Offline
// nothing is sent and neither of them changes.
void TPort::SendCommand(uint8_t cmd, const uint8_t* payload, uint16_t length) {
  if (!IsOpen()) return;
  Device.Purge();
  std::vector<uint8_t> frame;
  frame.reserve(size_t{length} + 1);
  frame.push_back(cmd);
  if (payload && length) frame.insert(frame.end(), payload, payload + length);
  Device.Write(frame.data(), frame.size());
  ++CommandSerial;
  LastFrame.swap(frame);
}

void TPort::SendCommand(uint8_t cmd, std::span<const uint8_t> payload) {
  // The length is clamped, so a payload longer than FFFFH bytes is cut to its first FFFFH bytes.
  SendCommand(cmd, payload.data(), static_cast<uint16_t>(std::min<size_t>(payload.size(), 0xFFFF)));
}

TReply TPort::ReadReply(uint8_t* dest, uint16_t n) { return ReadReply(dest, n, nullptr); }

// A zero-length reply succeeds without reading. A short read is followed by a ping: a correct
// answer returns Ok but leaves dest untouched and delivered false, so only callers passing
// delivered can tell. A wrong answer marks the whole 64K code range with 0 in the code-cache map
// and closes the port unless the user answers yes.
TReply TPort::ReadReply(uint8_t* dest, uint16_t n, bool* delivered) {
  if (delivered) *delivered = false;
  if (!LineUp()) return TReply::LinkLost;
  if (n == 0) return TReply::Ok;
  Buffer.resize(n);
  int got = Device.Read(Buffer.data(), n);
  if (got < 0) {
    DeviceLost();
    return TReply::LinkLost;
  }
  if (got == n) {
    if (dest) std::memcpy(dest, Buffer.data(), n);
    if (delivered) *delivered = true;
    return TReply::Ok;
  }
  // Resynchronise: a healthy emulator answers the ping with 't', 8BH. The
  // caller then gets success although its data was not delivered.
  const uint8_t ping = PingResync;
  SendCommand(CmdPing, &ping, 1);
  uint8_t answer[PingReplySize] = {};
  got = Device.Read(answer, PingReplySize);
  if (got < 0) {
    DeviceLost();
    return TReply::LinkLost;
  }
  if (got == PingReplySize && answer[0] == PingAnswer0 && answer[1] == PingAnswer1) return TReply::Ok;

  Cpu.CodeCacheMap.MarkCodeBlocks(0, 65535, 0);
  if (!Host.AskYesNo(NotConnectedText)) ClosePort();
  return TReply::LinkLost;
}

// Without a running target this is a plain blocking read. Otherwise it pumps messages until
// exactly n bytes are queued, and a Stop handled in the pump ends the wait as Abandoned. The
// awaited frame is copied first because a re-entrant SendCommand replaces LastFrame.
TReply TPort::WaitReply(uint8_t* dest, uint16_t n) {
  if (!Cpu.Running) return ReadReply(dest, n);
  const std::vector<uint8_t> awaited = LastFrame;
  uint64_t serial = CommandSerial;
  while (Cpu.Running) {
    Host.ProcessMessages();
    if (!LineUp()) return TReply::LinkLost;
    if (CommandSerial != serial && Cpu.Running && !awaited.empty()) {
      // A command sent re-entrantly from inside the pump purged the reply
      // awaited here; ask again rather than wait for it forever.
      SendCommand(awaited[0], awaited.data() + 1, static_cast<uint16_t>(awaited.size() - 1));
      serial = CommandSerial;
      continue;
    }
    const int waiting = Device.BytesWaiting();
    if (waiting < 0) {
      DeviceLost();
      return TReply::LinkLost;
    }
    if (waiting == n) break;
    if (!Cpu.Running) return TReply::Abandoned;
  }
  return ReadReply(dest, n);
}

// True only for TReply::Ok, which includes a resynchronised read whose data never arrived. wait
// selects the pumping WaitReply.
bool TPort::Exchange(uint8_t cmd, std::span<const uint8_t> payload, uint8_t* reply, uint16_t n, bool wait) {
  SendCommand(cmd, payload);
  return (wait ? WaitReply(reply, n) : ReadReply(reply, n)) == TReply::Ok;
}

// LossReported lets this run once per open even when both LineUp and a failed read detect the same
// loss. Closing, stopping and clearing AutoStep come before the question, and LinkDropped gets the
// user's answer.
void TPort::DeviceLost() {
  if (LossReported) return;
  LossReported = true;
  Cpu.CodeCacheMap.MarkCodeBlocks(0, 65535, 0);
  ClosePort();
  AutoStep.Set(false);
  Cpu.SetRunning(false);
  const bool again = Host.AskYesNo(NotConnectedText);
  if (LinkDropped) LinkDropped(again);
}

void TPort::GaugeMax(int max) {
  GaugeMaximum = max;
  Host.GaugeSetMax(max);
}

void TPort::GaugePos(int pos) { Host.GaugeSetPos(pos); }

// ---------------------------------------------------------------- memory

bool TPort::RangeTransfer(uint8_t cmd, uint16_t address, uint16_t length, bool toTarget, uint8_t* memory, bool gauge) {
  if (!IsOpen()) return false;
  const uint32_t n = std::min<uint32_t>(length, 0x10000u - address);
  const uint32_t full = n / ChunkSize;
  const uint32_t rest = n % ChunkSize;
  if (gauge) {
    GaugeMax(static_cast<int>(full) + 1);
    GaugePos(0);
  }
  std::vector<uint8_t> payload;
  auto chunk = [&](uint32_t at, uint32_t count) {
    payload.assign({Hi(static_cast<uint16_t>(at)), Lo(static_cast<uint16_t>(at)), Hi(static_cast<uint16_t>(count)),
                    Lo(static_cast<uint16_t>(count))});
    if (toTarget) {
      payload.insert(payload.end(), memory + at, memory + at + count);
      return Exchange(cmd, payload, nullptr, 1, false);
    }
    return Exchange(cmd, payload, memory + at, static_cast<uint16_t>(count), false);
  };
  for (uint32_t i = 0; i < full; ++i) {
    if (!chunk(address + ChunkSize * i, ChunkSize)) return false;
    if (gauge) GaugePos(static_cast<int>(i) + 1);
  }
  if (rest) {
    if (!chunk(address + ChunkSize * full, rest)) return false;
    if (gauge) GaugePos(static_cast<int>(full) + 1);
  }
  if (gauge) GaugePos(GaugeMaximum);
  return true;
}

bool TPort::ReadCodeRange(uint16_t address, uint16_t length) {
  return RangeTransfer(CmdReadCode, address, length, false, Cpu.Code, true);
}

bool TPort::WriteCodeRange(uint16_t address, uint16_t length) {
  return RangeTransfer(CmdWriteCode, address, length, true, Cpu.Code, true);
}

// Unlike the other three range transfers, XData reads run without the gauge.
bool TPort::ReadXDataRange(uint16_t address, uint16_t length) {
  return RangeTransfer(CmdReadXData, address, length, false, Cpu.XData, false);
}

bool TPort::WriteXDataRange(uint16_t address, uint16_t length) {
  return RangeTransfer(CmdWriteXData, address, length, true, Cpu.XData, true);
}

// Each byte is its own command with a one-byte reply. Example: address F0H with length 20H runs a
// from F0H to 10FH; the last sixteen wrap to 00H..0FH and are skipped. The 256 cap keeps any
// address from coming up twice.
bool TPort::IRamTransfer(uint8_t address, uint16_t length, bool write) {
  if (!IsOpen()) return false;
  // Addresses wrap modulo 256; a wrapped address below 30H belongs to the
  // context area and is skipped like any other, and no address is sent twice.
  const uint32_t last = uint32_t{address} + std::min<uint16_t>(length, 256);  // one past the end
  for (uint32_t a = std::max<uint32_t>(address, FirstTransferredIRam); a < last; ++a) {
    const uint8_t at = static_cast<uint8_t>(a);
    if (at < FirstTransferredIRam) continue;
    if (write) {
      const uint8_t payload[] = {CmdWriteIRam, at, Cpu.IRam[at]};
      if (!Exchange(CmdWriteIRam, payload, nullptr, 1, false)) return false;
    } else {
      const uint8_t payload[] = {CmdReadIRam, at};
      if (!Exchange(CmdReadIRam, payload, &Cpu.IRam[at], 1, false)) return false;
    }
  }
  return true;
}

bool TPort::ReadIRamRange(uint8_t address, uint16_t length) { return IRamTransfer(address, length, false); }

bool TPort::WriteIRamRange(uint8_t address, uint16_t length) { return IRamTransfer(address, length, true); }

// Addresses below 80H are not SFRs and count as success without traffic. The reply byte goes
// straight into the image's SFR cell.
bool TPort::ReadSfr(uint8_t address) {
  if (!IsOpen()) return false;
  if (address < 0x80) return true;
  const uint8_t payload[] = {address};
  return Exchange(CmdReadSfr, payload, &Cpu.Sfr(address), 1, false);
}

// Setting bit 7 turns any address into an SFR address, so 05H becomes 85H. Context registers are
// not written and report success.
bool TPort::WriteSfr(uint8_t address) {
  if (!IsOpen()) return false;
  address |= 0x80;
  if (IsContextRegister(address)) return true;
  const uint8_t payload[] = {address, Cpu.Sfr(address)};
  return Exchange(CmdWriteSfr, payload, nullptr, 1, false);
}

// Sixteen map bytes of eight bits cover the 128 addresses 80H..FFH; for example, map[1] bit 0
// selects 88H. The walk stops at the first failed read.
bool TPort::ReadSfrSet(const uint8_t (&map)[16]) {
  if (!IsOpen()) return false;
  for (int k = 0; k < 16; ++k)
    for (int b = 0; b < 8; ++b) {
      const uint8_t address = static_cast<uint8_t>(0x80 + 8 * k + b);
      if ((map[k] >> b & 1) && !IsContextRegister(address) && !ReadSfr(address)) return false;
    }
  return true;
}

// The end is clamped at FFH. A range starting below 80H reads nothing, because the loop stops at
// its first non-SFR address.
bool TPort::ReadSfrRange(uint8_t address, uint16_t length) {
  if (!IsOpen()) return false;
  const uint32_t end = std::min<uint32_t>(uint32_t{address} + length, 0x100);
  for (uint32_t a = address; a < end; ++a) {
    if (a < 0x80) break;
    if (IsContextRegister(static_cast<uint8_t>(a))) continue;
    if (!ReadSfr(static_cast<uint8_t>(a))) return false;
  }
  return true;
}

// ---------------------------------------------------------------- execution

bool TPort::ReadState() {
  // StatePending is cleared before the request, so each CmdGo allows one read and a failed read is
  // not retried. The record fills ACC, PSW, B, SP, DPTR, IE, TCON, P2, the first IRAM bytes and
  // PC.
  if (!IsOpen() || StatePending != 1) return false;
  StatePending = 0;
  const uint8_t payload[] = {0x00, 0x00, StopRecordSize};
  uint8_t r[StopRecordSize] = {};
  bool delivered = false;
  SendCommand(CmdReadState, payload, sizeof payload);
  if (ReadReply(r, StopRecordSize, &delivered) != TReply::Ok) return false;
  // A resynchronised read reports success without data: keep the image as
  // it is rather than storing a record that never arrived.
  if (!delivered) return true;

  Cpu.Sfr(sfr::ACC) = r[stop::ACC];
  Cpu.Sfr(sfr::PSW) = r[stop::PSW];
  Cpu.Sfr(sfr::B) = r[stop::B];
  Cpu.Sfr(sfr::SP) = r[stop::SP];
  Cpu.Sfr(sfr::DPH) = r[stop::DPH];
  Cpu.Sfr(sfr::DPL) = r[stop::DPL];
  auto byName = [&](const char* name, uint8_t value) {
    const int i = Cpu.FindRegister(name);
    // IE, TCON and P2 are looked up in the register table, and a name that is not found is
    // skipped. The low seven bits of the register's address index SFR.
    if (i >= 0) Cpu.SFR[Cpu.RegisterDefs[static_cast<size_t>(i)].Addr & 0x7F] = value;
  };
  byName("IE", r[stop::IE]);
  byName("TCON", r[stop::TCON]);
  byName("P2", r[stop::P2]);
  std::memcpy(Cpu.IRam, r + stop::IRam, stop::IRamBytes);
  Cpu.PC = static_cast<uint16_t>(r[stop::PCH] << 8 | r[stop::PCL]);

  // With SP 07H and PC 0123H, 23H goes to IRAM 08H and 01H to 09H, SP becomes 09H and PC becomes
  // the vector. Only the pushed bytes are written back to the emulator.
  if (const uint8_t vector = r[stop::CallVector]) {
    // Enter the pending interrupt as the processor would: push PC, jump.
    const uint8_t sp = Cpu.Sfr(sfr::SP);
    const uint8_t at = static_cast<uint8_t>(sp + 1);
    Cpu.IRam[at] = Lo(Cpu.PC);
    Cpu.IRam[static_cast<uint8_t>(sp + 2)] = Hi(Cpu.PC);
    WriteIRamRange(at, 2);
    Cpu.Sfr(sfr::SP) = static_cast<uint8_t>(sp + 2);
    Cpu.PC = vector;
  }
  return true;
}

// The block is the first ResumeIRamBytes of IRAM followed by the CPU type's resume routine. The
// layout gives the offsets of the routine's register slots, which are patched with the image's
// values; a negative P2 offset means that layout has no P2 slot.
std::vector<uint8_t> TPort::BuildResumeBlock() {
  const bool a = Settings.UsesSetA();
  const TResumeLayout& lay = a ? ResumeLayoutA : ResumeLayoutB;
  std::vector<uint8_t> block(Cpu.IRam, Cpu.IRam + ResumeIRamBytes);
  if (a)
    block.insert(block.end(), ResumeRoutineA.begin(), ResumeRoutineA.end());
  else
    block.insert(block.end(), ResumeRoutineB.begin(), ResumeRoutineB.end());
  auto reg = [&](const char* name) { return static_cast<uint8_t>(Cpu.GetRegisterValue(Cpu.FindRegister(name))); };
  if (lay.P2 >= 0) block[static_cast<size_t>(lay.P2)] = reg("P2");
  block[static_cast<size_t>(lay.SP)] = Cpu.Sfr(sfr::SP);
  block[static_cast<size_t>(lay.PSW)] = Cpu.Sfr(sfr::PSW);
  block[static_cast<size_t>(lay.B)] = Cpu.Sfr(sfr::B);
  block[static_cast<size_t>(lay.TCON)] = reg("TCON");
  block[static_cast<size_t>(lay.ACC)] = Cpu.Sfr(sfr::ACC);
  block[static_cast<size_t>(lay.DPH)] = Cpu.Sfr(sfr::DPH);
  block[static_cast<size_t>(lay.DPL)] = Cpu.Sfr(sfr::DPL);
  block[static_cast<size_t>(lay.IE)] = reg("IE");
  block[static_cast<size_t>(lay.PCH)] = Hi(Cpu.PC);
  block[static_cast<size_t>(lay.PCL)] = Lo(Cpu.PC);
  return block;
}

void TPort::StartTarget(uint8_t mode) {
  if (!IsOpen()) return;
  const std::vector<uint8_t> block = BuildResumeBlock();
  const uint16_t len = static_cast<uint16_t>(block.size());
  // The header is 01H, the block length high and low, the mode, then two zero bytes; a 103-byte
  // block gives 01H, 00H, 67H.
  std::vector<uint8_t> payload = {0x01, Hi(len), Lo(len), mode, 0x00, 0x00};
  payload.insert(payload.end(), block.begin(), block.end());
  Exchange(CmdResume, payload, nullptr, 1, false);
  Exchange(CmdGo, {}, nullptr, 1, false);
  // Tells ReadState that a stop record is waiting to be read.
  StatePending = 1;
  WaitStop();
}

// Each poll waits, pumping messages, for a one-byte CmdPollStop reply. A value of 0 means stopped;
// any other value polls again. An abandoned wait sends CmdBreak 1; LinkLost and a closed port also
// end the loop.
TReply TPort::WaitStop() {
  for (;;) {
    if (!IsOpen()) return TReply::LinkLost;
    uint8_t state = 0;
    SendCommand(CmdPollStop);
    const TReply result = WaitReply(&state, 1);
    if (result == TReply::Abandoned) {
      const uint8_t flag = 1;
      Exchange(CmdBreak, {&flag, 1}, nullptr, 1, false);
      return result;
    }
    if (result != TReply::Ok || state == 0) return result;
  }
}

// Each address goes out cut to 16 bits as high byte, low byte and mode, with a pumping wait for
// the one-byte acknowledgement. The first failure ends the list, and the gauge still moves to its
// maximum.
bool TPort::SendBreakpointList(const TLongIntList& list, uint8_t mode) {
  GaugeMax(list.Count());
  bool ok = true;
  for (int i = 0; i < list.Count(); ++i) {
    GaugePos(i);
    const uint16_t a = static_cast<uint16_t>(list[i]);
    const uint8_t payload[] = {Hi(a), Lo(a), mode};
    if (!Exchange(CmdBreakpoint, payload, nullptr, 1, true)) {
      ok = false;
      break;
    }
  }
  GaugePos(GaugeMaximum);
  return ok;
}

// The image's list is emptied even when sending failed or the port is closed.
bool TPort::ClearBreakpoints() {
  bool ok = true;
  if (IsOpen()) ok = SendBreakpointList(Cpu.ActiveBreakpoints, BreakpointClear);
  Cpu.ActiveBreakpoints.Clear();
  return ok;
}

bool TPort::SetBreakpoints(const TLongIntList* list) {
  if (!list) return ClearBreakpoints();
  // Equal lists send nothing. Otherwise the old set is cleared on the emulator before the new one
  // goes out.
  if (*list == Cpu.ActiveBreakpoints) return true;
  const TLongIntList wanted = *list;  // the caller may pass ActiveBreakpoints' own storage
  bool ok = ClearBreakpoints();
  if (wanted.Empty()) return ok;
  for (int32_t a : wanted) Cpu.ActiveBreakpoints.Add(a);
  // Offline the new list is only stored, and RunOffline reads it from ActiveBreakpoints.
  if (IsOpen()) ok = SendBreakpointList(Cpu.ActiveBreakpoints, BreakpointSet) && ok;
  return ok;
}

// Without a provider the result is FFFFH, which ResetTarget turns into PC 0.
uint16_t TPort::CodeBegin() const { return CodeBeginProvider ? CodeBeginProvider() : 0xFFFF; }

// Hold 1, reset A, break 0, hold 0, reset B, in this order, each with its one-byte acknowledgement
// read. Only the break waits without pumping.
void TPort::SendResetSequence() {
  const uint8_t one = 1, zero = 0;
  Exchange(CmdHold, {&one, 1}, nullptr, 1, true);
  Exchange(CmdResetA, {}, nullptr, 1, true);
  Exchange(CmdBreak, {&zero, 1}, nullptr, 1, false);
  Exchange(CmdHold, {&zero, 1}, nullptr, 1, true);
  Exchange(CmdResetB, {}, nullptr, 1, true);
}

// A wrong ping answer returns false before anything else is sent, leaving NeedsInit set so the
// next reset tries again. Gauge steps follow the query, key, start and hold group, the first
// block, the monitor, the third block and the reset sequence. For set A the defaults RAM 1 and ROM
// 1 pick third block 3.
bool TPort::FullInitialisation() {
  const uint8_t ping[] = {PingInitFirst, PingInitSecond};
  uint8_t answer[PingReplySize] = {};
  SendCommand(CmdPing, ping, sizeof ping);
  ReadReply(answer, PingReplySize);
  if (answer[0] != PingAnswer0 || answer[1] != PingAnswer1) return false;

  int pos = 0;
  GaugeMax(5);
  GaugePos(pos);
  const uint8_t key = InitKey, one = 1;
  Exchange(CmdInitQuery, {}, nullptr, InitQueryReplySize, true);
  Exchange(CmdInitKey, {&key, 1}, nullptr, 1, true);
  Exchange(CmdInitStart, {}, nullptr, 1, true);
  Exchange(CmdHold, {&one, 1}, nullptr, 1, true);
  GaugePos(++pos);

  const bool setA = Settings.UsesSetA();
  const TInitDataSet& set = setA ? InitDataSetA() : InitDataSetB();
  Exchange(CmdLoadBlock, set.FirstBlock, nullptr, 1, true);
  GaugePos(++pos);
  // The monitor travels as 16-bit words with the two bytes of each word
  // exchanged; an odd length is padded with one byte.
  const size_t words = (set.Monitor.size() + 1) / 2;
  // For a 1977-byte monitor, words is 989 (03DDH), the data is padded to 1978 bytes, and the bytes
  // go out as byte 1, byte 0, byte 3, byte 2 and so on.
  std::vector<uint8_t> payload = {Hi(static_cast<uint16_t>(words)), Lo(static_cast<uint16_t>(words))};
  std::vector<uint8_t> data(set.Monitor.begin(), set.Monitor.end());
  data.resize(words * 2, 0x00);
  for (size_t i = 0; i < words; ++i) {
    payload.push_back(data[2 * i + 1]);
    payload.push_back(data[2 * i]);
  }
  Exchange(CmdLoadWords, payload, nullptr, 1, true);
  GaugePos(++pos);
  Exchange(CmdLoadBlock, set.ThirdBlock(setA ? 2 * Settings.Ram + Settings.Rom : 0), nullptr, 1, true);
  GaugePos(++pos);

  SendResetSequence();
  GaugePos(++pos);
  NeedsInit = 0;
  return true;
}

// Every reset forgets the breakpoints. Offline the image gets PC at the program's start (or 0),
// all SFRs zero, SP 07H, and a machine reset when a machine is attached. Online, a failed full
// initialisation returns before P2 is read and TargetWasReset is called.
void TPort::ResetTarget() {
  Cpu.ActiveBreakpoints.Clear();
  if (!IsOpen()) {
    const uint16_t begin = CodeBegin();
    Cpu.PC = begin == 0xFFFF ? 0x0000 : begin;
    std::memset(Cpu.SFR, 0, sizeof Cpu.SFR);
    Cpu.Sfr(sfr::SP) = 0x07;
    if (Machine) Machine->Reset();  // ports FFH, cycle counter and peripherals too
    return;
  }
  Cpu.PC = 0x0000;
  Cpu.Sfr(sfr::SP) = 0x07;
  if (NeedsInit) {
    if (!FullInitialisation()) return;
  } else {
    SendResetSequence();
  }
  ReadSfr(sfr::P2);
  GaugePos(GaugeMaximum);
  Cpu.CodeCacheMap.MarkCodeBlocks(0, 65535, 0);
  if (TargetWasReset) TargetWasReset();
}

// Running stays true for exactly one step, so the waits inside StartTarget pump messages; online
// the emulator executes in ModeStep.
void TPort::StepTarget() {
  Cpu.SetRunning(true);
  if (IsOpen())
    StartTarget(ModeStep);
  else if (Machine)
    Machine->Step();
  else
    SimulateInstruction(Cpu);
  Cpu.SetRunning(false);
}

// Online, StartTarget blocks until the emulator stops; offline, RunOffline clears Running itself.
void TPort::RunTarget() {
  Cpu.SetRunning(true);
  if (IsOpen()) {
    StartTarget(ModeRun);
    Cpu.SetRunning(false);
  } else {
    RunOffline();
  }
}

// The offline run: simulate until a breakpoint is reached or Stop clears
// Running. Pending messages are processed every 10 ms of run time rather
// than after every instruction, so the simulator keeps most of its speed
// while Stop still takes effect at once.
void TPort::RunOffline() {
  using Clock = std::chrono::steady_clock;
  constexpr auto PumpInterval = std::chrono::milliseconds(10);
  constexpr int Batch = 2048;

  // The 65536-bit map lives on the heap and gives each instruction a constant-time breakpoint
  // test. Listed addresses outside 0..FFFFH are ignored.
  auto map = std::make_unique<std::bitset<65536>>();
  std::vector<int32_t> mapped;
  bool any = false;
  auto rebuild = [&] {
    mapped = Cpu.ActiveBreakpoints.Items();
    map->reset();
    for (int32_t a : mapped)
      if (a >= 0 && a <= 0xFFFF) map->set(static_cast<size_t>(a));
    any = map->any();
  };
  rebuild();

  auto nextPump = Clock::now() + PumpInterval;
  for (;;) {
    // The loop continues while auto-step is active, even with Running cleared.
    if (!Cpu.Running && !AutoStep.Active) break;
    if (Machine) {
      // The map goes to the machine simulator with the batch size; a PC on a breakpoint after the
      // call ends the run.
      Machine->Run(Batch, any ? map.get() : nullptr);
      if (any && map->test(Cpu.PC)) {
        Cpu.SetRunning(false);
        return;
      }
    } else {
      for (int i = 0; i < Batch; ++i) {
        SimulateInstruction(Cpu);
        if (any && map->test(Cpu.PC)) {
          Cpu.SetRunning(false);
          return;
        }
      }
    }
    if (Clock::now() >= nextPump) {
      Host.ProcessMessages();
      nextPump = Clock::now() + PumpInterval;
      // A breakpoint list changed during the pump takes effect here, and the PC is then tested
      // against the rebuilt map.
      if (Cpu.ActiveBreakpoints.Items() != mapped) rebuild();
      if (any && map->test(Cpu.PC)) break;
    }
  }
  Cpu.SetRunning(false);
}

// Running and auto-step are cleared in every case. Only an online target that was running outside
// auto-step gets CmdBreak 1 and a WaitStop for its stop report.
void TPort::StopTarget() {
  const bool wasRunning = Cpu.Running != 0;
  const bool wasAuto = AutoStep.Active;
  Cpu.SetRunning(false);
  AutoStep.Set(false);
  if (IsOpen() && wasRunning && !wasAuto) {
    const uint8_t flag = 1;
    Exchange(CmdBreak, {&flag, 1}, nullptr, 1, false);
    WaitStop();
  }
}

}  // namespace wb51
