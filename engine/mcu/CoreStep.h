#pragma once
// The 8051 instruction interpreter shared by the instruction-only simulator
// and the whole-machine simulator. TCore<TBus> executes one instruction; the
// bus decides what direct (SFR) accesses, bit accesses, MOVX through R0/R1
// and RETI mean. TPlainBus makes every SFR a plain byte; the whole-machine
// simulator supplies a bus whose ports, timers, serial port and interrupt
// registers act like the chip's. Internal to the mcu library.
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "mcu/Cpu.h"
#include "mcu/OpcodeTable.h"

#if defined(__GNUC__) || defined(__clang__)
#define WB51_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define WB51_ALWAYS_INLINE __forceinline
#else
#define WB51_ALWAYS_INLINE inline
#endif

namespace wb51::core {

// 1 where the byte holds an odd number of 1 bits.
static constexpr std::array<uint8_t, 256> ParityTable = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(std::popcount(i) & 1);
  return t;
}();

inline constexpr unsigned SlotACC = sfr::ACC & 0x7F;
inline constexpr unsigned SlotB = sfr::B & 0x7F;
inline constexpr unsigned SlotPSW = sfr::PSW & 0x7F;
inline constexpr unsigned SlotSP = sfr::SP & 0x7F;
inline constexpr unsigned SlotDPL = sfr::DPL & 0x7F;
inline constexpr unsigned SlotDPH = sfr::DPH & 0x7F;
inline constexpr unsigned SlotP2 = sfr::P2 & 0x7F;

// References into the image. The interpreter keeps PC in a local so that
// byte stores (which may alias anything) do not force it back to memory.
struct TImageRefs {
  uint8_t* const iram;
  uint8_t* const sfr;
  const uint8_t* const code;
  uint8_t* const xdata;

  explicit TImageRefs(TCPU& cpu) : iram(cpu.IRam), sfr(cpu.SFR), code(cpu.Code), xdata(cpu.XData) {}

  // Bit addresses below 80H live in IRam 20H..2FH; the others in the SFR
  // whose address is the bit address with the low three bits cleared.
  uint8_t& BitByte(unsigned b) const { return b < 0x80 ? iram[0x20 + (b >> 3)] : sfr[(b & 0xF8) & 0x7F]; }
  static uint8_t WithBit(uint8_t byte, unsigned b, bool on) {
    const uint8_t mask = static_cast<uint8_t>(1u << (b & 7));
    return on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
  }
};

// Every SFR a plain byte, MOVX @Ri within the first 256 bytes, RETI a RET.
struct TPlainBus : TImageRefs {
  using TImageRefs::TImageRefs;
  uint8_t& Direct(unsigned address) const { return address < 0x80 ? iram[address] : sfr[address & 0x7F]; }
  uint8_t Read(unsigned address) const { return Direct(address); }
  void Write(unsigned address, uint8_t v) const { Direct(address) = v; }
  // Read-modify-write instructions: f maps the byte to its new value,
  // which is returned.
  template <class F>
  uint8_t Modify(unsigned address, F f) const {
    uint8_t& d = Direct(address);
    d = f(d);
    return d;
  }
  bool ReadBit(unsigned b) const { return BitByte(b) & (1u << (b & 7)); }
  bool ReadBitLatch(unsigned b) const { return ReadBit(b); }
  void WriteBit(unsigned b, bool on) const {
    uint8_t& byte = BitByte(b);
    byte = WithBit(byte, b, on);
  }
  uint16_t RiAddress(uint8_t ri) const { return ri; }
  void Reti() const {}
};

template <class TBus>
struct TCore : TBus {
  using TBus::code;
  using TBus::iram;
  using TBus::sfr;
  using TBus::TBus;
  using TBus::xdata;

  uint8_t& Acc() const { return sfr[SlotACC]; }
  uint8_t& Psw() const { return sfr[SlotPSW]; }
  uint8_t& Sp() const { return sfr[SlotSP]; }
  uint8_t& Reg(unsigned n) const { return iram[(sfr[SlotPSW] & 0x18u) + n]; }
  uint8_t& AtR(unsigned i) const { return iram[Reg(i)]; }

  uint16_t Dptr() const { return static_cast<uint16_t>(sfr[SlotDPH] << 8 | sfr[SlotDPL]); }
  void SetDptr(unsigned v) const {
    sfr[SlotDPL] = static_cast<uint8_t>(v);
    sfr[SlotDPH] = static_cast<uint8_t>(v >> 8);
  }

  bool Carry() const { return sfr[SlotPSW] & psw::CY; }
  void SetCarry(bool on) const { sfr[SlotPSW] = static_cast<uint8_t>((sfr[SlotPSW] & ~psw::CY) | (on ? psw::CY : 0)); }

  void Push(uint8_t v) const {
    uint8_t& sp = Sp();
    ++sp;
    iram[sp] = v;
  }
  uint8_t Pop() const {
    uint8_t& sp = Sp();
    const uint8_t v = iram[sp];
    --sp;
    return v;
  }

  void SetArithFlags(bool cy, bool ac, bool ov) const {
    sfr[SlotPSW] = static_cast<uint8_t>((sfr[SlotPSW] & ~(psw::CY | psw::AC | psw::OV)) | (cy ? psw::CY : 0) |
                                        (ac ? psw::AC : 0) | (ov ? psw::OV : 0));
  }

  void Add(uint8_t op, unsigned carry) const {
    const unsigned a = Acc();
    const unsigned r = a + op + carry;
    SetArithFlags(r > 0xFF, (a & 0xF) + (op & 0xF) + carry > 0xF, (~(a ^ op) & (a ^ r) & 0x80) != 0);
    Acc() = static_cast<uint8_t>(r);
  }

  void Subb(uint8_t op) const {
    const unsigned c = Carry() ? 1 : 0;
    const unsigned a = Acc();
    const unsigned r = a - op - c;
    SetArithFlags(a < op + c, (a & 0xF) < (op & 0xF) + c, ((a ^ op) & (a ^ r) & 0x80) != 0);
    Acc() = static_cast<uint8_t>(r);
  }

  void DecimalAdjust() const {
    unsigned a = Acc();
    bool cy = Carry();
    if ((a & 0x0F) > 9 || (Psw() & psw::AC)) {
      a += 0x06;
      if (a > 0xFF) cy = true;  // carry out of the high nibble sets CY, never clears it
      a &= 0xFF;
    }
    if ((a >> 4) > 9 || cy) {
      a += 0x60;
      cy = true;
      a &= 0xFF;
    }
    Acc() = static_cast<uint8_t>(a);
    SetCarry(cy);
  }

  // Relative target from the already advanced PC.
  static uint16_t Rel(uint16_t pc, uint8_t displacement) {
    return static_cast<uint16_t>(pc + static_cast<int8_t>(displacement));
  }

  // Executes the instruction at pc and advances pc.
  WB51_ALWAYS_INLINE void Step(uint16_t& pc) const;
};

// The opcode cases stay laid out by hand, one case label per line.
// clang-format off
#define WB51_CASE_RI(base) \
  case (base):             \
  case (base) + 1
#define WB51_CASE_RN(base) \
  case (base):             \
  case (base) + 1:         \
  case (base) + 2:         \
  case (base) + 3:         \
  case (base) + 4:         \
  case (base) + 5:         \
  case (base) + 6:         \
  case (base) + 7
// AJMP/ACALL: opcodes xxx00001 / xxx10001.
#define WB51_CASE_PAGE(base) \
  case (base):               \
  case (base) + 0x20:        \
  case (base) + 0x40:        \
  case (base) + 0x60:        \
  case (base) + 0x80:        \
  case (base) + 0xA0:        \
  case (base) + 0xC0:        \
  case (base) + 0xE0

template <class TBus>
WB51_ALWAYS_INLINE void TCore<TBus>::Step(uint16_t& pc) const {
  const uint8_t op = code[pc];
  const uint8_t b1 = code[static_cast<uint16_t>(pc + 1)];
  const uint8_t b2 = code[static_cast<uint16_t>(pc + 2)];
  pc = static_cast<uint16_t>(pc + InstructionLength[op]);
  const unsigned n = op & 7;  // Rn
  const unsigned i = op & 1;  // @Ri

  switch (op) {
    // --- control transfer ---
    case 0x00:  // NOP
    case 0xA5:  // undefined: a 1-byte no-op
      break;
    WB51_CASE_PAGE(0x01):  // AJMP
      pc = static_cast<uint16_t>((pc & 0xF800) | ((op & 0xE0) << 3) | b1);
      break;
    WB51_CASE_PAGE(0x11):  // ACALL
      Push(static_cast<uint8_t>(pc));
      Push(static_cast<uint8_t>(pc >> 8));
      pc = static_cast<uint16_t>((pc & 0xF800) | ((op & 0xE0) << 3) | b1);
      break;
    case 0x02:  // LJMP
      pc = static_cast<uint16_t>(b1 << 8 | b2);
      break;
    case 0x12:  // LCALL
      Push(static_cast<uint8_t>(pc));
      Push(static_cast<uint8_t>(pc >> 8));
      pc = static_cast<uint16_t>(b1 << 8 | b2);
      break;
    case 0x22:    // RET
    case 0x32: {  // RETI: a RET that also ends the interrupt level in service
      const uint8_t hi = Pop();
      const uint8_t lo = Pop();
      pc = static_cast<uint16_t>(hi << 8 | lo);
      if (op == 0x32) this->Reti();
      break;
    }
    case 0x73:  // JMP @A+DPTR
      pc = static_cast<uint16_t>(Acc() + Dptr());
      break;
    case 0x80:  // SJMP
      pc = Rel(pc, b1);
      break;
    case 0x10:  // JBC bit, rel: the bit always ends cleared
      if (this->ReadBitLatch(b1)) {
        this->WriteBit(b1, false);
        pc = Rel(pc, b2);
      }
      break;
    case 0x20:  // JB
      if (this->ReadBit(b1)) pc = Rel(pc, b2);
      break;
    case 0x30:  // JNB
      if (!this->ReadBit(b1)) pc = Rel(pc, b2);
      break;
    case 0x40:  // JC
      if (Carry()) pc = Rel(pc, b1);
      break;
    case 0x50:  // JNC
      if (!Carry()) pc = Rel(pc, b1);
      break;
    case 0x60:  // JZ
      if (Acc() == 0) pc = Rel(pc, b1);
      break;
    case 0x70:  // JNZ
      if (Acc() != 0) pc = Rel(pc, b1);
      break;
    case 0xB4: {  // CJNE A, #imm, rel
      const uint8_t a = Acc();
      SetCarry(a < b1);
      if (a != b1) pc = Rel(pc, b2);
      break;
    }
    case 0xB5: {  // CJNE A, direct, rel
      const uint8_t a = Acc();
      const uint8_t d = this->Read(b1);
      SetCarry(a < d);
      if (a != d) pc = Rel(pc, b2);
      break;
    }
    WB51_CASE_RI(0xB6): {  // CJNE @Ri, #imm, rel
      const uint8_t v = AtR(i);
      SetCarry(v < b1);
      if (v != b1) pc = Rel(pc, b2);
      break;
    }
    WB51_CASE_RN(0xB8): {  // CJNE Rn, #imm, rel
      const uint8_t v = Reg(n);
      SetCarry(v < b1);
      if (v != b1) pc = Rel(pc, b2);
      break;
    }
    case 0xD5:  // DJNZ direct, rel
      if (this->Modify(b1, [](uint8_t d) { return static_cast<uint8_t>(d - 1); }) != 0) pc = Rel(pc, b2);
      break;
    WB51_CASE_RN(0xD8): {  // DJNZ Rn, rel
      uint8_t& r = Reg(n);
      if (--r != 0) pc = Rel(pc, b1);
      break;
    }

    // --- increment / decrement (no flags) ---
    case 0x04: ++Acc(); break;
    case 0x05: this->Modify(b1, [](uint8_t d) { return static_cast<uint8_t>(d + 1); }); break;
    WB51_CASE_RI(0x06): ++AtR(i); break;
    WB51_CASE_RN(0x08): ++Reg(n); break;
    case 0x14: --Acc(); break;
    case 0x15: this->Modify(b1, [](uint8_t d) { return static_cast<uint8_t>(d - 1); }); break;
    WB51_CASE_RI(0x16): --AtR(i); break;
    WB51_CASE_RN(0x18): --Reg(n); break;
    case 0xA3: SetDptr(Dptr() + 1u); break;

    // --- rotates and accumulator operations ---
    case 0x03: {  // RR A
      const uint8_t a = Acc();
      Acc() = static_cast<uint8_t>(a >> 1 | a << 7);
      break;
    }
    case 0x13: {  // RRC A
      const uint8_t a = Acc();
      const bool c = Carry();
      SetCarry(a & 1);
      Acc() = static_cast<uint8_t>(a >> 1 | (c ? 0x80 : 0));
      break;
    }
    case 0x23: {  // RL A
      const uint8_t a = Acc();
      Acc() = static_cast<uint8_t>(a << 1 | a >> 7);
      break;
    }
    case 0x33: {  // RLC A
      const uint8_t a = Acc();
      const bool c = Carry();
      SetCarry(a & 0x80);
      Acc() = static_cast<uint8_t>(a << 1 | (c ? 1 : 0));
      break;
    }
    case 0xC4: {  // SWAP A
      const uint8_t a = Acc();
      Acc() = static_cast<uint8_t>(a << 4 | a >> 4);
      break;
    }
    case 0xD4: DecimalAdjust(); break;
    case 0xE4: Acc() = 0; break;
    case 0xF4: Acc() = static_cast<uint8_t>(~Acc()); break;
    case 0x84: {  // DIV AB
      const uint8_t a = Acc();
      const uint8_t b = sfr[SlotB];
      if (b == 0) {
        SetArithFlags(false, Psw() & psw::AC, true);
      } else {
        Acc() = static_cast<uint8_t>(a / b);
        sfr[SlotB] = static_cast<uint8_t>(a % b);
        SetArithFlags(false, Psw() & psw::AC, false);
      }
      break;
    }
    case 0xA4: {  // MUL AB
      const unsigned p = unsigned{Acc()} * sfr[SlotB];
      Acc() = static_cast<uint8_t>(p);
      sfr[SlotB] = static_cast<uint8_t>(p >> 8);
      SetArithFlags(false, Psw() & psw::AC, p > 0xFF);
      break;
    }

    // --- arithmetic ---
    case 0x24: Add(b1, 0); break;
    case 0x25: Add(this->Read(b1), 0); break;
    WB51_CASE_RI(0x26): Add(AtR(i), 0); break;
    WB51_CASE_RN(0x28): Add(Reg(n), 0); break;
    case 0x34: Add(b1, Carry()); break;
    case 0x35: Add(this->Read(b1), Carry()); break;
    WB51_CASE_RI(0x36): Add(AtR(i), Carry()); break;
    WB51_CASE_RN(0x38): Add(Reg(n), Carry()); break;
    case 0x94: Subb(b1); break;
    case 0x95: Subb(this->Read(b1)); break;
    WB51_CASE_RI(0x96): Subb(AtR(i)); break;
    WB51_CASE_RN(0x98): Subb(Reg(n)); break;

    // --- logic ---
    case 0x42: { const uint8_t a = Acc(); this->Modify(b1, [a](uint8_t d) { return static_cast<uint8_t>(d | a); }); break; }
    case 0x43: this->Modify(b1, [b2](uint8_t d) { return static_cast<uint8_t>(d | b2); }); break;
    case 0x44: Acc() |= b1; break;
    case 0x45: Acc() |= this->Read(b1); break;
    WB51_CASE_RI(0x46): Acc() |= AtR(i); break;
    WB51_CASE_RN(0x48): Acc() |= Reg(n); break;
    case 0x52: { const uint8_t a = Acc(); this->Modify(b1, [a](uint8_t d) { return static_cast<uint8_t>(d & a); }); break; }
    case 0x53: this->Modify(b1, [b2](uint8_t d) { return static_cast<uint8_t>(d & b2); }); break;
    case 0x54: Acc() &= b1; break;
    case 0x55: Acc() &= this->Read(b1); break;
    WB51_CASE_RI(0x56): Acc() &= AtR(i); break;
    WB51_CASE_RN(0x58): Acc() &= Reg(n); break;
    case 0x62: { const uint8_t a = Acc(); this->Modify(b1, [a](uint8_t d) { return static_cast<uint8_t>(d ^ a); }); break; }
    case 0x63: this->Modify(b1, [b2](uint8_t d) { return static_cast<uint8_t>(d ^ b2); }); break;
    case 0x64: Acc() ^= b1; break;
    case 0x65: Acc() ^= this->Read(b1); break;
    WB51_CASE_RI(0x66): Acc() ^= AtR(i); break;
    WB51_CASE_RN(0x68): Acc() ^= Reg(n); break;

    // --- bit operations (CPL, CLR, SETB and MOV bit,C read the port latch) ---
    case 0x72: SetCarry(Carry() || this->ReadBit(b1)); break;    // ORL C, bit
    case 0xA0: SetCarry(Carry() || !this->ReadBit(b1)); break;   // ORL C, /bit
    case 0x82: SetCarry(Carry() && this->ReadBit(b1)); break;    // ANL C, bit
    case 0xB0: SetCarry(Carry() && !this->ReadBit(b1)); break;   // ANL C, /bit
    case 0x92: this->WriteBit(b1, Carry()); break;               // MOV bit, C
    case 0xA2: SetCarry(this->ReadBit(b1)); break;               // MOV C, bit
    case 0xB2: this->WriteBit(b1, !this->ReadBitLatch(b1)); break;  // CPL bit
    case 0xC2: this->WriteBit(b1, false); break;                 // CLR bit
    case 0xD2: this->WriteBit(b1, true); break;                  // SETB bit
    case 0xB3: SetCarry(!Carry()); break;                        // CPL C
    case 0xC3: SetCarry(false); break;                           // CLR C
    case 0xD3: SetCarry(true); break;                            // SETB C

    // --- data transfer ---
    case 0x74: Acc() = b1; break;
    case 0x75: this->Write(b1, b2); break;
    WB51_CASE_RI(0x76): AtR(i) = b1; break;
    WB51_CASE_RN(0x78): Reg(n) = b1; break;
    case 0x85: this->Write(b2, this->Read(b1)); break;  // source first, destination second
    WB51_CASE_RI(0x86): this->Write(b1, AtR(i)); break;
    WB51_CASE_RN(0x88): this->Write(b1, Reg(n)); break;
    case 0x90: SetDptr(unsigned{b1} << 8 | b2); break;
    WB51_CASE_RI(0xA6): AtR(i) = this->Read(b1); break;
    WB51_CASE_RN(0xA8): Reg(n) = this->Read(b1); break;
    case 0xE5: Acc() = this->Read(b1); break;
    WB51_CASE_RI(0xE6): Acc() = AtR(i); break;
    WB51_CASE_RN(0xE8): Acc() = Reg(n); break;
    case 0xF5: this->Write(b1, Acc()); break;
    WB51_CASE_RI(0xF6): AtR(i) = Acc(); break;
    WB51_CASE_RN(0xF8): Reg(n) = Acc(); break;
    case 0x83: Acc() = code[static_cast<uint16_t>(pc + Acc())]; break;      // MOVC A, @A+PC
    case 0x93: Acc() = code[static_cast<uint16_t>(Dptr() + Acc())]; break;  // MOVC A, @A+DPTR
    case 0xE0: Acc() = xdata[Dptr()]; break;                                // MOVX A, @DPTR
    case 0xF0: xdata[Dptr()] = Acc(); break;                                // MOVX @DPTR, A
    WB51_CASE_RI(0xE2): Acc() = xdata[this->RiAddress(Reg(i))]; break;  // MOVX A, @Ri
    WB51_CASE_RI(0xF2): xdata[this->RiAddress(Reg(i))] = Acc(); break;  // MOVX @Ri, A
    case 0xC0: {  // PUSH direct: increment SP first, then read (PUSH SP stores the new SP)
      ++Sp();
      const uint8_t v = this->Read(b1);
      iram[Sp()] = v;
      break;
    }
    case 0xD0:  // POP direct: store first, then decrement SP
      this->Write(b1, iram[Sp()]);
      --Sp();
      break;
    case 0xC5: {  // XCH A, direct
      const uint8_t a = Acc();
      const uint8_t d = this->Read(b1);
      this->Write(b1, a);
      Acc() = d;
      break;
    }
    WB51_CASE_RI(0xC6): std::swap(Acc(), AtR(i)); break;  // XCH A, @Ri
    WB51_CASE_RN(0xC8): std::swap(Acc(), Reg(n)); break;  // XCH A, Rn
    WB51_CASE_RI(0xD6): {  // XCHD A, @Ri: swap the low nibbles
      uint8_t& d = AtR(i);
      const uint8_t a = Acc();
      const uint8_t t = d;
      d = static_cast<uint8_t>((t & 0xF0) | (a & 0x0F));
      Acc() = static_cast<uint8_t>((a & 0xF0) | (t & 0x0F));
      break;
    }
    default:
      break;
  }

  sfr[SlotPSW] = static_cast<uint8_t>((sfr[SlotPSW] & ~psw::P) | ParityTable[sfr[SlotACC]]);
}

#undef WB51_CASE_RI
#undef WB51_CASE_RN
#undef WB51_CASE_PAGE
// clang-format on

}  // namespace wb51::core
