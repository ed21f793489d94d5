#pragma once
// The host-side image of the whole 8051 target: both 64 KB memories, the
// program counter, internal RAM, the SFR area, the breakpoints currently
// programmed into the emulator and the named registers of the register
// window. Every view reads the target from this image; the link fills it
// from the emulator, and offline the simulator executes directly on it.
#include <cstdint>
#include <string>
#include <vector>

#include "common/LongIntList.h"

namespace wb51 {

// SFR addresses used by name throughout the program.
namespace sfr {
constexpr uint8_t P0 = 0x80, SP = 0x81, DPL = 0x82, DPH = 0x83, PCON = 0x87, TCON = 0x88, TMOD = 0x89, TL0 = 0x8A,
                  TL1 = 0x8B, TH0 = 0x8C, TH1 = 0x8D, P1 = 0x90, SCON = 0x98, SBUF = 0x99, P2 = 0xA0, IE = 0xA8,
                  P3 = 0xB0, IP = 0xB8, T2CON = 0xC8, PSW = 0xD0, ACC = 0xE0, B = 0xF0;
}  // namespace sfr

// PSW bits.
namespace psw {
constexpr uint8_t CY = 0x80, AC = 0x40, F0 = 0x20, RS1 = 0x10, RS0 = 0x08, OV = 0x04, F1 = 0x02, P = 0x01;
}

// One named register of the register window; persisted by the settings store.
struct TRegisterDef {
  std::string Name;    // at most 9 characters
  uint8_t IsPair = 0;  // 1: 16-bit register whose high byte is at HighAddr
  uint8_t HighAddr = 0;
  uint8_t Addr = 0;  // 80H..FFH SFR, below 80H internal RAM, below 20H a working register
  uint8_t Visible = 0;

  static constexpr size_t MaxNameLength = 9;
  bool operator==(const TRegisterDef&) const = default;
};

// Receives the visible consequences of a change of the Running flag: the
// status-bar text, the Stop action's enabled state and the repaint.
class ICpuObserver {
 public:
  virtual ~ICpuObserver() = default;
  virtual void RunningChanged(bool running) = 0;
};

// Writes parts of the image to the emulator. The link implements it;
// offline nothing is attached and changes stay in the image.
class ITargetWriter {
 public:
  virtual ~ITargetWriter() = default;
  virtual bool WriteSfr(uint8_t address) = 0;
  virtual bool WriteIRamRange(uint8_t address, uint16_t length) = 0;
  virtual bool WriteCodeRange(uint16_t address, uint16_t length) = 0;
  // External data memory; writers that have none keep the bytes in the image.
  virtual bool WriteXDataRange(uint16_t /*address*/, uint16_t /*length*/) { return false; }
};

// Which 16-byte blocks of program memory hold bytes read from the emulator.
// Entry k stands for addresses 16k..16k+15; all clear at first.
struct TCodeCacheMap {
  static constexpr int Blocks = 4096;
  uint8_t Entries[Blocks] = {};

  // Sets entries (start+15) div 16 .. min((start+length) div 16, 4095) to
  // value. MarkCodeBlocks(0, 65535, 0) clears the whole map.
  void MarkCodeBlocks(uint16_t start, uint16_t length, uint8_t value);
  // True when every entry start div 16 .. min((start+length+15) div 16, 4095)
  // is set (or the range is empty).
  bool CodeBlocksValid(uint16_t start, uint16_t length) const;
};

// Reads parts of the image from the emulator; the link implements it. A
// view that shows target memory asks it to refresh what it shows; with the
// link closed nothing is read and the image is the target.
class ITargetReader {
 public:
  virtual ~ITargetReader() = default;
  virtual bool IsOpen() const = 0;
  virtual bool ReadCodeRange(uint16_t address, uint16_t length) = 0;
  virtual bool ReadXDataRange(uint16_t address, uint16_t length) = 0;
  virtual bool ReadIRamRange(uint8_t address, uint16_t length) = 0;
  virtual bool ReadSfrRange(uint8_t address, uint16_t length) = 0;
  // The SFRs whose bits are set in map (bit b of map[k] selects 80H + 8k + b).
  virtual bool ReadSfrSet(const uint8_t (&/*map*/)[16]) { return false; }
};

class TCPU {
 public:
  TCPU();
  ~TCPU();
  TCPU(const TCPU&) = delete;
  TCPU& operator=(const TCPU&) = delete;

  bool Running = false;
  uint8_t XData[65536];
  uint8_t Code[65536];
  uint16_t PC = 0;
  uint8_t IRam[256];
  uint8_t SFR[128];  // index = address AND 7FH
  TLongIntList ActiveBreakpoints;
  std::vector<TRegisterDef> RegisterDefs;
  // Program-memory blocks of Code that hold the emulator's bytes.
  TCodeCacheMap CodeCacheMap;

  ICpuObserver* Observer = nullptr;
  ITargetWriter* Writer = nullptr;

  // PC := 0, Running cleared, breakpoints emptied, register definitions removed.
  void Reset();
  void SetRunning(bool running);

  uint8_t& Sfr(uint8_t address) { return SFR[address & 0x7F]; }
  uint8_t Sfr(uint8_t address) const { return SFR[address & 0x7F]; }

  bool GetCY() const { return Sfr(sfr::PSW) & psw::CY; }
  void SetCY(bool on) { SetPswBit(psw::CY, on); }
  bool GetAC() const { return Sfr(sfr::PSW) & psw::AC; }
  void SetAC(bool on) { SetPswBit(psw::AC, on); }
  bool GetOV() const { return Sfr(sfr::PSW) & psw::OV; }
  void SetOV(bool on) { SetPswBit(psw::OV, on); }
  void SetP(bool on) { SetPswBit(psw::P, on); }

  uint16_t GetDPTR() const { return static_cast<uint16_t>(Sfr(sfr::DPH) << 8 | Sfr(sfr::DPL)); }
  void SetDPTR(uint16_t value) {
    Sfr(sfr::DPL) = static_cast<uint8_t>(value);
    Sfr(sfr::DPH) = static_cast<uint8_t>(value >> 8);
  }

  void LoadDefaultRegisters();
  void AddRegisterDef(const std::string& name, uint8_t isPair, uint8_t visible, uint8_t highAddr, uint8_t addr);
  int FindRegister(const std::string& name) const;
  // Working registers (Addr < 20H) are rebased to the current bank in the
  // stored definition itself, so the register manager shows the address in use.
  uint16_t GetRegisterValue(int index);
  void SetRegisterValue(int index, uint16_t value);

  // Copies PC, SP, PSW, both memories, internal RAM and the SFR area into
  // the snapshot image that views compare against.
  void SnapshotState(TCPU& previous) const;

 private:
  void SetPswBit(uint8_t mask, bool on) {
    uint8_t& p = Sfr(sfr::PSW);
    p = on ? static_cast<uint8_t>(p | mask) : static_cast<uint8_t>(p & ~mask);
  }
  void RebaseWorkingRegister(TRegisterDef& def) const;
  void StoreByte(uint8_t address, uint8_t value);
};

}  // namespace wb51
