/*
 * Implements the host-side target image. Construction zeroes both memories, internal RAM and the
 * SFR area, then resets the control state. Register-window reads and writes first rebase working
 * registers to the bank selected in PSW. Writes land in the image and, when a Writer is attached,
 * go on to the emulator. The code cache map tracks, in 16-byte blocks, which program memory holds
 * the emulator's bytes.
 */
#include "mcu/Cpu.h"

#include <algorithm>
#include <cstring>

namespace wb51 {

TCPU::TCPU() {
  std::memset(XData, 0, sizeof XData);
  std::memset(Code, 0, sizeof Code);
  std::memset(IRam, 0, sizeof IRam);
  std::memset(SFR, 0, sizeof SFR);
  // Reset leaves the memory contents alone, so the memsets above are what clear them.
  Reset();
}

TCPU::~TCPU() {
  // Observer is cleared first so that Reset's SetRunning(false) does not notify an observer while
  // the image is being torn down.
  Observer = nullptr;
  Reset();
}

void TCPU::Reset() {
  PC = 0;
  SetRunning(false);
  ActiveBreakpoints.Clear();
  RegisterDefs.clear();
}

void TCPU::SetRunning(bool running) {
  // Observer is called only on a real change, so repeated calls with the same value stay silent.
  if (running == Running) return;
  Running = running;
  if (Observer) Observer->RunningChanged(running);
}

void TCPU::LoadDefaultRegisters() {
  struct Row {
    const char* name;
    uint8_t isPair, high, addr, visible;
  };
  static const Row rows[] = {
      {"ACC", 0, 0x00, 0xE0, 1},   {"PSW", 0, 0x00, 0xD0, 1},   {"DPTR", 1, 0x83, 0x82, 1},
      {"SP", 0, 0x00, 0x81, 1},    {"B", 0, 0x00, 0xF0, 1},     {"R0", 0, 0x00, 0x00, 1},
      {"R1", 0, 0x00, 0x01, 1},    {"R2", 0, 0x00, 0x02, 1},    {"R3", 0, 0x00, 0x03, 1},
      {"R4", 0, 0x00, 0x04, 1},    {"R5", 0, 0x00, 0x05, 1},    {"R6", 0, 0x00, 0x06, 1},
      {"R7", 0, 0x00, 0x07, 1},    {"P0", 0, 0x00, 0x80, 0},    {"P1", 0, 0x00, 0x90, 0},
      {"P2", 0, 0x00, 0xA0, 0},    {"P3", 0, 0x00, 0xB0, 0},    {"PCON", 0, 0x00, 0x87, 0},
      {"TCON", 0, 0x00, 0x88, 1},  {"TMOD", 0, 0x00, 0x89, 0},  {"TIME0", 1, 0x8C, 0x8A, 0},
      {"TIME1", 1, 0x8D, 0x8B, 0}, {"IE", 0, 0x00, 0xA8, 1},    {"IP", 0, 0x00, 0xB8, 0},
      {"SCON", 0, 0x00, 0x98, 0},  {"SBUF", 0, 0x00, 0x99, 0},  {"T2CON", 0, 0x00, 0xC8, 0},
      {"RCAP2", 1, 0xCB, 0xCA, 0}, {"TIME2", 1, 0xCD, 0xCC, 0},
  };
  // Clearing first keeps a second load from appending duplicate rows.
  RegisterDefs.clear();
  for (const Row& r : rows) AddRegisterDef(r.name, r.isPair, r.visible, r.high, r.addr);
}

void TCPU::AddRegisterDef(const std::string& name, uint8_t isPair, uint8_t visible, uint8_t highAddr, uint8_t addr) {
  TRegisterDef def;
  def.Name = name.substr(0, TRegisterDef::MaxNameLength);
  def.IsPair = isPair;
  def.Visible = visible;
  def.HighAddr = highAddr;
  def.Addr = addr;
  RegisterDefs.push_back(std::move(def));
}

int TCPU::FindRegister(const std::string& name) const {
  for (size_t i = 0; i < RegisterDefs.size(); ++i)
    if (RegisterDefs[i].Name == name) return static_cast<int>(i);
  return -1;
}

void TCPU::RebaseWorkingRegister(TRegisterDef& def) const {
  // Example: with PSW 10H (bank 2), R3 at 03H becomes (03H AND 07H) OR 10H = 13H. The result is
  // stored back into the definition.
  if (def.Addr < 0x20) def.Addr = static_cast<uint8_t>((def.Addr & 0x07) | (Sfr(sfr::PSW) & 0x18));
}

uint16_t TCPU::GetRegisterValue(int index) {
  if (index < 0 || static_cast<size_t>(index) >= RegisterDefs.size()) return 0;
  TRegisterDef& def = RegisterDefs[static_cast<size_t>(index)];
  RebaseWorkingRegister(def);
  if (def.Addr >= 0x80) {
    uint16_t v = Sfr(def.Addr);
    // A pair combines both bytes only when its high byte sits in the same space as its low byte.
    // DPTR with DPL 34H and DPH 12H reads 1234H.
    if (def.IsPair == 1 && def.HighAddr >= 0x80) v = static_cast<uint16_t>(v | Sfr(def.HighAddr) << 8);
    return v;
  }
  uint16_t v = IRam[def.Addr];
  if (def.IsPair == 1 && def.HighAddr < 0x80) v = static_cast<uint16_t>(v | IRam[def.HighAddr] << 8);
  return v;
}

void TCPU::StoreByte(uint8_t address, uint8_t value) {
  if (address >= 0x80) {
    Sfr(address) = value;
    // The Writer is notified only after the image byte has been updated, so the writer can send
    // the image's value.
    if (Writer) Writer->WriteSfr(address);
  } else {
    IRam[address] = value;
    if (Writer) Writer->WriteIRamRange(address, 1);
  }
}

void TCPU::SetRegisterValue(int index, uint16_t value) {
  if (index < 0 || static_cast<size_t>(index) >= RegisterDefs.size()) return;
  TRegisterDef& def = RegisterDefs[static_cast<size_t>(index)];
  RebaseWorkingRegister(def);
  StoreByte(def.Addr, static_cast<uint8_t>(value));
  // The high byte is written only when both halves sit in the same space (both SFR or both
  // internal RAM).
  if (def.IsPair == 1 && ((def.Addr >= 0x80) == (def.HighAddr >= 0x80)))
    StoreByte(def.HighAddr, static_cast<uint8_t>(value >> 8));
}

void TCPU::SnapshotState(TCPU& previous) const {
  previous.PC = PC;
  previous.Sfr(sfr::SP) = Sfr(sfr::SP);
  previous.Sfr(sfr::PSW) = Sfr(sfr::PSW);
  std::memcpy(previous.Code, Code, sizeof Code);
  std::memcpy(previous.XData, XData, sizeof XData);
  std::memcpy(previous.IRam, IRam, sizeof IRam);
  std::memcpy(previous.SFR, SFR, sizeof SFR);
}

void TCodeCacheMap::MarkCodeBlocks(uint16_t start, uint16_t length, uint8_t value) {
  // Example: start 15H, length 20H gives first (21+15)/16 = 2 and last 53/16 = 3, so entries 2 and
  // 3 are set.
  int first = (start + 15) / 16;
  int last = std::min((start + length) / 16, TCodeCacheMap::Blocks - 1);
  for (int k = first; k <= last; ++k) Entries[k] = value;
}

bool TCodeCacheMap::CodeBlocksValid(uint16_t start, uint16_t length) const {
  // This rounds the other way from MarkCodeBlocks: the same start 15H, length 20H checks entries 1
  // through (21+32+15)/16 = 4.
  int first = start / 16;
  int last = std::min((start + length + 15) / 16, TCodeCacheMap::Blocks - 1);
  for (int k = first; k <= last; ++k)
    if (!Entries[k]) return false;
  return true;
}

}  // namespace wb51
