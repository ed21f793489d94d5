#include "mcu/MachineSim.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "mcu/CoreStep.h"

namespace wb51 {

namespace {

// SFR slots (address AND 7FH).
constexpr unsigned S(uint8_t address) { return address & 0x7Fu; }

// TCON bits.
constexpr uint8_t TF1 = 0x80, TR1 = 0x40, TF0 = 0x20, TR0 = 0x10, IE1 = 0x08, IT1 = 0x04, IE0 = 0x02, IT0 = 0x01;
// SCON bits.
constexpr uint8_t SM2 = 0x20, REN = 0x10, TB8 = 0x08, RB8 = 0x04, TI = 0x02, RI = 0x01;
// T2CON bits.
constexpr uint8_t TF2 = 0x80, EXF2 = 0x40, RCLK = 0x20, TCLK = 0x10, EXEN2 = 0x08, TR2 = 0x04, CT2 = 0x02, CPRL2 = 0x01;
// Pins of port 3 and port 1 with a second function.
constexpr uint8_t PinINT0 = 0x04, PinINT1 = 0x08, PinT0 = 0x10, PinT1 = 0x20;
constexpr uint8_t PinT2 = 0x01, PinT2EX = 0x02;
constexpr uint8_t SMOD = 0x80;  // PCON

// SFRs whose access the whole-machine bus hands to the simulator.
constexpr std::array<bool, 128> Hooked = [] {
  std::array<bool, 128> h{};
  for (uint8_t a :
       {sfr::P0,  sfr::P1,   sfr::P2,   sfr::P3, sfr::PCON, sfr::TCON,  sfr::TMOD,   sfr::TL0,    sfr::TL1, sfr::TH0,
        sfr::TH1, sfr::SCON, sfr::SBUF, sfr::IE, sfr::IP,   sfr::T2CON, sfr::RCAP2L, sfr::RCAP2H, sfr::TL2, sfr::TH2})
    h[a & 0x7F] = true;
  return h;
}();

constexpr bool IsPort(uint8_t address) { return (address & 0x8F) == 0x80; }

}  // namespace

// A counter running on the internal clock: it overflows after Remaining
// counts, then every Period counts, and advances Rate counts per machine
// cycle. Not running: never overflows.
struct TMachineSim::TTimerView {
  bool Running = false;
  uint64_t Remaining = 0;
  uint64_t Period = 1;
  uint64_t Rate = 1;

  uint64_t OverflowsIn(uint64_t cycles) const {
    if (!Running) return 0;
    const uint64_t counts = Rate * cycles;
    return counts < Remaining ? 0 : 1 + (counts - Remaining) / Period;
  }
  // Cycle (counted from 0 at the view's start) in which overflow j >= 1 happens.
  uint64_t CycleOfOverflow(uint64_t j) const {
    if (!Running) return Never;
    return (Remaining + (j - 1) * Period - 1) / Rate;
  }
};

// The 16-times-bit-rate clock of the serial port: either a fixed number of
// ticks per machine cycle, or timer overflows (optionally halved).
struct TMachineSim::TTickSource {
  uint64_t Linear = 0;  // ticks per cycle; 0: taken from Timer
  TTimerView Timer;
  unsigned Divider = 1;  // 2: every second overflow (timer 1 with SMOD 0)
  unsigned Phase = 0;    // overflows already counted towards the next tick

  uint64_t TicksIn(uint64_t cycles) const {
    if (Linear) return Linear * cycles;
    return (Phase + Timer.OverflowsIn(cycles)) / Divider;
  }
  uint64_t CycleOfTick(uint64_t k) const {
    if (Linear) return (k - 1) / Linear;
    return Timer.CycleOfOverflow(k * Divider - Phase);
  }
};

// The bus of the whole-machine interpreter: hooked SFRs go to the simulator.
struct TMachineBus : core::TImageRefs {
  TMachineSim* const Sim;
  TMachineBus(TCPU& cpu, TMachineSim& s) : TImageRefs(cpu), Sim(&s) {}

  uint8_t Read(unsigned a) const {
    if (a < 0x80) return iram[a];
    if (Hooked[a & 0x7F]) return Sim->ReadSfr(static_cast<uint8_t>(a));
    return sfr[a & 0x7F];
  }
  void Write(unsigned a, uint8_t v) const {
    if (a < 0x80)
      iram[a] = v;
    else if (Hooked[a & 0x7F])
      Sim->WriteSfr(static_cast<uint8_t>(a), v);
    else
      sfr[a & 0x7F] = v;
  }
  template <class F>
  uint8_t Modify(unsigned a, F f) const {
    if (a < 0x80 || !Hooked[a & 0x7F]) {
      uint8_t& d = a < 0x80 ? iram[a] : sfr[a & 0x7F];
      d = f(d);
      return d;
    }
    const uint8_t v = f(Sim->ReadLatch(static_cast<uint8_t>(a)));
    Sim->WriteSfr(static_cast<uint8_t>(a), v);
    return v;
  }
  bool ReadBit(unsigned b) const {
    if (b < 0x80) return iram[0x20 + (b >> 3)] & (1u << (b & 7));
    return Read(b & 0xF8) & (1u << (b & 7));
  }
  bool ReadBitLatch(unsigned b) const {
    if (b < 0x80) return iram[0x20 + (b >> 3)] & (1u << (b & 7));
    const unsigned a = b & 0xF8;
    if (!Hooked[a & 0x7F]) return sfr[a & 0x7F] & (1u << (b & 7));
    return Sim->ReadLatch(static_cast<uint8_t>(a)) & (1u << (b & 7));
  }
  void WriteBit(unsigned b, bool on) const {
    const unsigned a = b < 0x80 ? 0 : b & 0xF8;
    if (b < 0x80 || !Hooked[a & 0x7F]) {
      uint8_t& byte = BitByte(b);
      byte = WithBit(byte, b, on);
      return;
    }
    Sim->WriteSfrBit(static_cast<uint8_t>(a), static_cast<uint8_t>(1u << (b & 7)), on);
  }
  // MOVX through R0/R1 puts the P2 latch on the high address lines.
  uint16_t RiAddress(uint8_t ri) const { return static_cast<uint16_t>(sfr[core::SlotP2] << 8 | ri); }
  void Reti() const { Sim->Reti(); }
};

TMachineSim::TMachineSim(TCPU& cpu) : Cpu(cpu) {}

void TMachineSim::Reset() {
  std::memset(Cpu.SFR, 0, sizeof Cpu.SFR);
  for (uint8_t port : {sfr::P0, sfr::P1, sfr::P2, sfr::P3}) Cpu.Sfr(port) = 0xFF;
  Cpu.Sfr(sfr::SP) = 0x07;
  Boundary = InstrEnd = SyncedUntil = NextCheck = 0;
  std::fill(std::begin(VisibleAt), std::end(VisibleAt), 0);
  InService = 0;
  BlockNext = false;
  LastP1 = Pins(1);
  LastP3 = Pins(3);
  TxBusy = RxBusy = false;
  TxTicksLeft = RxTicksLeft = 0;
  Div16 = T1Half = T1HalfRx = 0;
  TxOut.clear();
  Pending.clear();
  SavedTcon = SavedScon = SavedT2con = 0;
}

// ---------------------------------------------------------------- execution

template <bool WithStops>
uint64_t TMachineSim::Execute(uint64_t count, const std::bitset<65536>* stops) {
  const core::TCore<TMachineBus> core(Cpu, *this);
  uint16_t pc = Cpu.PC;
  uint64_t done = 0;
  // Whatever was edited in the image since the last run counts from now:
  // requests raised there are visible at once, pins are sampled again.
  SyncTo(Boundary);
  NoteRequests(SavedTcon, SavedScon, SavedT2con, Now);
  PinsChanged(Boundary);
  NextCheck = 0;
  while (done < count) {
    if (Boundary >= NextCheck && Service(pc)) {
      if constexpr (WithStops) {
        if (stops->test(pc)) break;
      }
    }
    Op = Cpu.Code[pc];
    InstrEnd = Boundary + InstructionCycles[Op];
    core.Step(pc);
    Boundary = InstrEnd;
    ++done;
    if constexpr (WithStops) {
      if (stops->test(pc)) break;
    }
  }
  Cpu.PC = pc;
  SyncTo(Boundary);
  SavedTcon = Cpu.Sfr(sfr::TCON);
  SavedScon = Cpu.Sfr(sfr::SCON);
  SavedT2con = Cpu.Sfr(sfr::T2CON);
  return done;
}

void TMachineSim::Step() { Execute<false>(1, nullptr); }

uint64_t TMachineSim::Run(uint64_t count, const std::bitset<65536>* stops) {
  return stops ? Execute<true>(count, stops) : Execute<false>(count, nullptr);
}

bool TMachineSim::SourceRequest(int source) const {
  const uint8_t tcon = Cpu.Sfr(sfr::TCON);
  switch (source) {
    case SrcIE0:
      return tcon & IE0;
    case SrcTF0:
      return tcon & TF0;
    case SrcIE1:
      return tcon & IE1;
    case SrcTF1:
      return tcon & TF1;
    case SrcSerial:
      return Cpu.Sfr(sfr::SCON) & (TI | RI);
    default:
      return Cpu.Sfr(sfr::T2CON) & (TF2 | EXF2);
  }
}

bool TMachineSim::Service(uint16_t& pc) {
  SyncTo(Boundary);
  NextCheck = NextEventCycle();
  const uint8_t ie = Cpu.Sfr(sfr::IE);
  if (!(ie & 0x80)) return false;
  if (BlockNext) {  // one more instruction after RETI or a write to IE/IP
    BlockNext = false;
    NextCheck = Boundary;
    return false;
  }
  const uint8_t ip = Cpu.Sfr(sfr::IP);
  int chosen = -1;
  bool waiting = false;
  for (int level = 1; level >= 0 && chosen < 0; --level) {
    if (InService >> level) break;  // a level as high or higher is in service
    for (int s = 0; s < SourceCount; ++s) {
      if (!(ie & (1u << s)) || ((ip >> s) & 1) != level || !SourceRequest(s)) continue;
      // The polling cycle sees a flag raised before it: a request raised in
      // the last cycle of the instruction just ended waits for one more.
      if (VisibleAt[s] > Boundary) {
        waiting = true;
        continue;
      }
      chosen = s;
      break;
    }
  }
  if (chosen < 0) {
    if (waiting) NextCheck = Boundary;
    return false;
  }

  // The hardware LCALL: two cycles, return address low byte first.
  uint8_t* iram = Cpu.IRam;
  uint8_t& sp = Cpu.Sfr(sfr::SP);
  iram[++sp] = static_cast<uint8_t>(pc);
  iram[++sp] = static_cast<uint8_t>(pc >> 8);
  pc = static_cast<uint16_t>(0x03 + 8 * chosen);
  InService |= static_cast<uint8_t>(1u << ((ip >> chosen) & 1));
  uint8_t& tcon = Cpu.Sfr(sfr::TCON);
  if (chosen == SrcTF0) tcon &= ~TF0;
  if (chosen == SrcTF1) tcon &= ~TF1;
  if (chosen == SrcIE0 && (tcon & IT0)) tcon &= ~IE0;
  if (chosen == SrcIE1 && (tcon & IT1)) tcon &= ~IE1;
  Boundary += 2;
  NextCheck = Boundary;
  return true;
}

void TMachineSim::Reti() {
  if (InService & 2)
    InService &= 1;
  else
    InService = 0;
  BlockNext = true;
  NextCheck = 0;
}

// The earliest cycle at which an enabled request could be raised without
// the program touching a peripheral SFR (which triggers a check anyway).
uint64_t TMachineSim::NextEventCycle() const {
  const uint8_t ie = Cpu.Sfr(sfr::IE);
  if (!(ie & 0x80)) return Never;
  const uint8_t tcon = Cpu.Sfr(sfr::TCON);
  const uint8_t t2con = Cpu.Sfr(sfr::T2CON);
  uint64_t next = Never;
  auto consider = [&](const TTimerView& v) {
    const uint64_t c = v.CycleOfOverflow(1);
    if (c != Never) next = std::min(next, SyncedUntil + c);
  };
  if ((ie & 0x02) && !(tcon & TF0)) consider(Timer0Low());
  if ((ie & 0x08) && !(tcon & TF1)) {
    if ((Cpu.Sfr(sfr::TMOD) & 0x03) == 3)
      consider(Timer0High());
    else
      consider(Timer1());
  }
  if ((ie & 0x20) && !(t2con & TF2) && !(t2con & (RCLK | TCLK))) consider(Timer2());
  if ((ie & 0x10) && !(Cpu.Sfr(sfr::SCON) & (TI | RI))) {
    if (TxBusy) {
      const uint64_t c = SerialTicks(false).CycleOfTick(TxTicksLeft);
      if (c != Never) next = std::min(next, SyncedUntil + c);
    }
    if (RxBusy) {
      const uint64_t c = SerialTicks(true).CycleOfTick(RxTicksLeft);
      if (c != Never) next = std::min(next, SyncedUntil + c);
    }
  }
  // A pin sample may raise a request and a counted edge overflow a counter.
  for (const TPending& p : Pending) next = std::min(next, p.Cycle);
  // A flag raised in cycle c is polled in cycle c + 1: the first boundary
  // that can accept it is c + 2.
  return next == Never ? Never : next + 2;
}

void TMachineSim::RaiseFlag(uint8_t address, uint8_t mask, uint64_t cycle) {
  const uint8_t before = Cpu.Sfr(address);
  if (before & mask) return;
  const uint8_t tcon = Cpu.Sfr(sfr::TCON), scon = Cpu.Sfr(sfr::SCON), t2con = Cpu.Sfr(sfr::T2CON);
  Cpu.Sfr(address) = static_cast<uint8_t>(before | mask);
  NoteRequests(tcon, scon, t2con, cycle);
}

// Records when every request that the last change raised becomes visible
// to the polling: from the second boundary after the cycle it was raised
// in. Raised Now (edited while stopped): at once.
void TMachineSim::NoteRequests(uint8_t tcon, uint8_t scon, uint8_t t2con, uint64_t cycle) {
  if (cycle == Now) cycle = Boundary - 2;
  const uint8_t nt = Cpu.Sfr(sfr::TCON), ns = Cpu.Sfr(sfr::SCON), n2 = Cpu.Sfr(sfr::T2CON);
  auto raised = [&](int s, bool was, bool now) {
    if (!was && now) VisibleAt[s] = cycle + 2;
  };
  raised(SrcIE0, tcon & IE0, nt & IE0);
  raised(SrcTF0, tcon & TF0, nt & TF0);
  raised(SrcIE1, tcon & IE1, nt & IE1);
  raised(SrcTF1, tcon & TF1, nt & TF1);
  raised(SrcSerial, scon & (TI | RI), ns & (TI | RI));
  raised(SrcTimer2, t2con & (TF2 | EXF2), n2 & (TF2 | EXF2));
}

// ---------------------------------------------------------------- SFR access

// An instruction reads its operand at the end of its first cycle (a
// running timer read by MOV A,TL0 has counted that cycle); JB, JNB and JBC
// test their bit in the second.
uint64_t TMachineSim::ReadCycle() const {
  const bool bitJump = Op == 0x10 || Op == 0x20 || Op == 0x30;
  return Boundary + (bitJump ? 2 : 1);
}

uint8_t TMachineSim::ReadSfr(uint8_t address) {
  if (IsPort(address)) return Pins(address >> 4 & 3);
  SyncTo(ReadCycle());
  return Cpu.Sfr(address);
}

uint8_t TMachineSim::ReadLatch(uint8_t address) {
  if (!IsPort(address)) SyncTo(ReadCycle());
  return Cpu.Sfr(address);
}

void TMachineSim::WriteSfr(uint8_t address, uint8_t value) {
  SyncTo(InstrEnd);
  const uint8_t old = Cpu.Sfr(address);
  if (address == sfr::SBUF) {
    StartTransmit(value);  // SBUF reads the receive buffer; writing sends
  } else {
    const uint8_t tcon = Cpu.Sfr(sfr::TCON), scon = Cpu.Sfr(sfr::SCON), t2con = Cpu.Sfr(sfr::T2CON);
    Cpu.Sfr(address) = value;
    NoteRequests(tcon, scon, t2con, InstrEnd - 1);
  }
  AfterWrite(address, old);
}

void TMachineSim::WriteSfrBit(uint8_t address, uint8_t mask, bool on) {
  SyncTo(InstrEnd);
  const uint8_t old = Cpu.Sfr(address);
  const uint8_t tcon = Cpu.Sfr(sfr::TCON), scon = Cpu.Sfr(sfr::SCON), t2con = Cpu.Sfr(sfr::T2CON);
  Cpu.Sfr(address) = on ? static_cast<uint8_t>(old | mask) : static_cast<uint8_t>(old & ~mask);
  NoteRequests(tcon, scon, t2con, InstrEnd - 1);
  AfterWrite(address, old);
}

void TMachineSim::AfterWrite(uint8_t address, uint8_t old) {
  switch (address) {
    case sfr::IE:
    case sfr::IP:
      BlockNext = true;
      break;
    case sfr::P1:
    case sfr::P3:
      PinsChanged(InstrEnd);
      break;
    case sfr::TCON:
      PinsChanged(InstrEnd);  // level-triggered IE0/IE1 follow their pins
      break;
    case sfr::SCON:
      if ((Cpu.Sfr(sfr::SCON) ^ old) & 0xC0) RxBusy = false;  // mode changed: reception abandoned
      TryStartReceive();
      break;
    default:
      break;
  }
  NextCheck = 0;
}

// ---------------------------------------------------------------- timers

TMachineSim::TTimerView TMachineSim::Timer0Low() const {
  const uint8_t tmod = Cpu.Sfr(sfr::TMOD), tcon = Cpu.Sfr(sfr::TCON);
  TTimerView v;
  v.Running = (tcon & TR0) && (!(tmod & 0x08) || (Pins(3) & PinINT0)) && !(tmod & 0x04);
  const uint8_t tl = Cpu.Sfr(sfr::TL0), th = Cpu.Sfr(sfr::TH0);
  switch (tmod & 0x03) {
    case 0:
      v.Remaining = 8192 - (th << 5 | (tl & 0x1F));
      v.Period = 8192;
      break;
    case 1:
      v.Remaining = 65536 - (th << 8 | tl);
      v.Period = 65536;
      break;
    case 2:
      v.Remaining = 256 - tl;
      v.Period = 256 - th;
      break;
    default:
      v.Remaining = 256 - tl;
      v.Period = 256;
      break;
  }
  return v;
}

// TH0 as the second 8-bit timer of mode 3, run by TR1.
TMachineSim::TTimerView TMachineSim::Timer0High() const {
  TTimerView v;
  v.Running = (Cpu.Sfr(sfr::TMOD) & 0x03) == 3 && (Cpu.Sfr(sfr::TCON) & TR1);
  v.Remaining = 256 - Cpu.Sfr(sfr::TH0);
  v.Period = 256;
  return v;
}

// Timer 1. While timer 0 is in mode 3 it runs without TR1 (only its own
// mode 3 stops it) and raises no flag: it serves as the baud-rate clock.
TMachineSim::TTimerView TMachineSim::Timer1() const {
  const uint8_t tmod = Cpu.Sfr(sfr::TMOD), tcon = Cpu.Sfr(sfr::TCON);
  TTimerView v;
  const unsigned mode = tmod >> 4 & 3;
  const bool on = (tmod & 0x03) == 3 ? true : (tcon & TR1) != 0;
  v.Running = mode != 3 && on && (!(tmod & 0x80) || (Pins(3) & PinINT1)) && !(tmod & 0x40);
  const uint8_t tl = Cpu.Sfr(sfr::TL1), th = Cpu.Sfr(sfr::TH1);
  switch (mode) {
    case 0:
      v.Remaining = 8192 - (th << 5 | (tl & 0x1F));
      v.Period = 8192;
      break;
    case 1:
      v.Remaining = 65536 - (th << 8 | tl);
      v.Period = 65536;
      break;
    default:
      v.Remaining = 256 - tl;
      v.Period = 256 - th;
      break;
  }
  return v;
}

// Timer 2: counts machine cycles, or oscillator periods / 2 (six per cycle)
// as the baud-rate generator; reloads from RCAP2 except in capture mode.
TMachineSim::TTimerView TMachineSim::Timer2() const {
  const uint8_t t2con = Cpu.Sfr(sfr::T2CON);
  TTimerView v;
  v.Running = (t2con & TR2) && !(t2con & CT2);
  const bool baud = t2con & (RCLK | TCLK);
  v.Rate = baud ? 6 : 1;
  const unsigned count = Cpu.Sfr(sfr::TH2) << 8 | Cpu.Sfr(sfr::TL2);
  const unsigned reload = Cpu.Sfr(sfr::RCAP2H) << 8 | Cpu.Sfr(sfr::RCAP2L);
  v.Remaining = 65536 - count;
  v.Period = (!baud && (t2con & CPRL2)) ? 65536 : 65536 - reload;
  return v;
}

namespace {

// Advances a counter of the given width by counts with reload; returns the
// number of overflows.
uint64_t AdvanceCount(unsigned& value, unsigned width, unsigned reload, uint64_t counts) {
  const uint64_t toOverflow = width - value;
  if (counts < toOverflow) {
    value += static_cast<unsigned>(counts);
    return 0;
  }
  const uint64_t after = counts - toOverflow;
  const uint64_t period = width - reload;
  value = reload + static_cast<unsigned>(after % period);
  return 1 + after / period;
}

// Timer 0 or 1 advanced by counts in mode 0 (13 bits: TH and the low five
// bits of TL), 1 (16 bits) or 2 (TL reloaded from TH); mode 3 counts TL
// alone. Returns the overflows.
uint64_t AdvanceTimer(unsigned mode, unsigned& tl, unsigned& th, uint64_t counts) {
  switch (mode) {
    case 0: {
      unsigned v = th << 5 | (tl & 0x1F);
      const uint64_t n = AdvanceCount(v, 8192, 0, counts);
      th = v >> 5;
      tl = (tl & 0xE0) | (v & 0x1F);
      return n;
    }
    case 1: {
      unsigned v = th << 8 | tl;
      const uint64_t n = AdvanceCount(v, 65536, 0, counts);
      th = v >> 8;
      tl = v & 0xFF;
      return n;
    }
    case 2:
      return AdvanceCount(tl, 256, th, counts);
    default:
      return AdvanceCount(tl, 256, 0, counts);
  }
}

}  // namespace

void TMachineSim::AdvanceTimers(uint64_t d) {
  uint8_t* s = Cpu.SFR;
  const uint8_t tmod = s[S(sfr::TMOD)];
  const TTimerView v0 = Timer0Low(), v0h = Timer0High(), v1 = Timer1(), v2 = Timer2();
  const uint64_t start = SyncedUntil;

  if (v0.Running && v0.Rate * d > 0) {
    unsigned tl = s[S(sfr::TL0)], th = s[S(sfr::TH0)];
    const uint64_t n = AdvanceTimer(tmod & 0x03, tl, th, d);
    s[S(sfr::TL0)] = static_cast<uint8_t>(tl);
    s[S(sfr::TH0)] = static_cast<uint8_t>(th);
    if (n) RaiseFlag(sfr::TCON, TF0, start + v0.CycleOfOverflow(1));
  }
  if (v0h.Running) {
    unsigned th = s[S(sfr::TH0)];
    if (AdvanceCount(th, 256, 0, d)) RaiseFlag(sfr::TCON, TF1, start + v0h.CycleOfOverflow(1));
    s[S(sfr::TH0)] = static_cast<uint8_t>(th);
  }
  if (v1.Running) {
    unsigned tl = s[S(sfr::TL1)], th = s[S(sfr::TH1)];
    // Timer 1 counts in mode 3 as in mode 2. While timer 0 is in mode 3, TF1
    // belongs to TH0 and timer 1 raises no flag.
    const unsigned mode = tmod >> 4 & 3;
    const uint64_t n = AdvanceTimer(mode == 3 ? 2 : mode, tl, th, d);
    s[S(sfr::TL1)] = static_cast<uint8_t>(tl);
    s[S(sfr::TH1)] = static_cast<uint8_t>(th);
    if (n && (tmod & 0x03) != 3) RaiseFlag(sfr::TCON, TF1, start + v1.CycleOfOverflow(1));
  }
  if (v2.Running) {
    unsigned v = s[S(sfr::TH2)] << 8 | s[S(sfr::TL2)];
    const unsigned reload = 65536 - static_cast<unsigned>(v2.Period);
    const uint64_t n = AdvanceCount(v, 65536, reload, v2.Rate * d);
    s[S(sfr::TH2)] = static_cast<uint8_t>(v >> 8);
    s[S(sfr::TL2)] = static_cast<uint8_t>(v);
    if (n && !(s[S(sfr::T2CON)] & (RCLK | TCLK))) RaiseFlag(sfr::T2CON, TF2, start + v2.CycleOfOverflow(1));
  }
}

// One falling edge on a counter input (T0, T1 or T2 with C/T set), counted
// in the given cycle.
void TMachineSim::CountEdge(int timer, uint64_t at) {
  uint8_t* s = Cpu.SFR;
  const uint8_t tmod = s[S(sfr::TMOD)], tcon = s[S(sfr::TCON)];
  if (timer == 2) {
    const uint8_t t2con = s[S(sfr::T2CON)];
    if (!(t2con & TR2) || !(t2con & CT2)) return;
    unsigned v = s[S(sfr::TH2)] << 8 | s[S(sfr::TL2)];
    const bool capture = (t2con & CPRL2) && !(t2con & (RCLK | TCLK));
    const unsigned reload = capture ? 0 : (s[S(sfr::RCAP2H)] << 8 | s[S(sfr::RCAP2L)]);
    const bool over = AdvanceCount(v, 65536, reload, 1) != 0;
    s[S(sfr::TH2)] = static_cast<uint8_t>(v >> 8);
    s[S(sfr::TL2)] = static_cast<uint8_t>(v);
    if (over && !(t2con & (RCLK | TCLK))) RaiseFlag(sfr::T2CON, TF2, at);
    return;
  }
  const unsigned mode = timer == 0 ? (tmod & 3) : (tmod >> 4 & 3);
  const bool counter = tmod & (timer == 0 ? 0x04 : 0x40);
  const bool gate = tmod & (timer == 0 ? 0x08 : 0x80);
  const bool tr = timer == 0 ? (tcon & TR0) : ((tmod & 3) == 3 || (tcon & TR1));
  const uint8_t intPin = timer == 0 ? PinINT0 : PinINT1;
  if (!counter || !tr || (gate && !(Pins(3) & intPin)) || (timer == 1 && mode == 3)) return;
  const uint8_t tlAddr = timer == 0 ? sfr::TL0 : sfr::TL1, thAddr = timer == 0 ? sfr::TH0 : sfr::TH1;
  unsigned tl = s[S(tlAddr)], th = s[S(thAddr)];
  bool over = false;
  if (mode == 0) {
    unsigned v = th << 5 | (tl & 0x1F);
    over = AdvanceCount(v, 8192, 0, 1) != 0;
    th = v >> 5;
    tl = (tl & 0xE0) | (v & 0x1F);
  } else if (mode == 1) {
    unsigned v = th << 8 | tl;
    over = AdvanceCount(v, 65536, 0, 1) != 0;
    th = v >> 8;
    tl = v & 0xFF;
  } else {
    over = AdvanceCount(tl, 256, mode == 2 ? th : 0, 1) != 0;
  }
  s[S(tlAddr)] = static_cast<uint8_t>(tl);
  s[S(thAddr)] = static_cast<uint8_t>(th);
  if (over && !(timer == 1 && (tmod & 3) == 3)) RaiseFlag(sfr::TCON, timer == 0 ? TF0 : TF1, at);
}

// A falling edge on T2EX with EXEN2: capture or reload, and EXF2.
void TMachineSim::Timer2External(uint64_t at) {
  uint8_t* s = Cpu.SFR;
  const uint8_t t2con = s[S(sfr::T2CON)];
  if (!(t2con & EXEN2)) return;
  if (!(t2con & (RCLK | TCLK))) {
    if (t2con & CPRL2) {
      s[S(sfr::RCAP2L)] = s[S(sfr::TL2)];
      s[S(sfr::RCAP2H)] = s[S(sfr::TH2)];
    } else {
      s[S(sfr::TL2)] = s[S(sfr::RCAP2L)];
      s[S(sfr::TH2)] = s[S(sfr::RCAP2H)];
    }
  }
  RaiseFlag(sfr::T2CON, EXF2, at);
}

// ---------------------------------------------------------------- pins

uint8_t TMachineSim::PortPins(int port) const { return Pins(port & 3); }

void TMachineSim::SetPortInput(int port, uint8_t levels) {
  SyncTo(Boundary);
  Input[port & 3] = levels;
  PinsChanged(Boundary);
  NextCheck = 0;
}

// The pins with a second function are sampled once a cycle: a change made
// by an instruction is first seen by the sample of the cycle after it (for
// a change from outside, of the current cycle). That sample raises IE0/IE1
// and captures or reloads on T2EX; a counter input counts in the cycle
// after the sample that saw its falling edge.
void TMachineSim::PinsChanged(uint64_t cycle) { Pending.push_back({cycle, TPending::Sample, Pins(1), Pins(3)}); }

void TMachineSim::Sample(const TPending& e) {
  const uint8_t p3 = e.P3, p1 = e.P1;
  const uint8_t fell3 = LastP3 & ~p3, fell1 = LastP1 & ~p1;
  LastP3 = p3;
  LastP1 = p1;
  uint8_t& tcon = Cpu.Sfr(sfr::TCON);
  const uint8_t before = tcon, scon = Cpu.Sfr(sfr::SCON), t2con = Cpu.Sfr(sfr::T2CON);
  // Edge-triggered: a falling edge sets the flag. Level-triggered: the flag
  // follows the inverted pin.
  if (tcon & IT0) {
    if (fell3 & PinINT0) tcon |= IE0;
  } else {
    tcon = (p3 & PinINT0) ? static_cast<uint8_t>(tcon & ~IE0) : static_cast<uint8_t>(tcon | IE0);
  }
  if (tcon & IT1) {
    if (fell3 & PinINT1) tcon |= IE1;
  } else {
    tcon = (p3 & PinINT1) ? static_cast<uint8_t>(tcon & ~IE1) : static_cast<uint8_t>(tcon | IE1);
  }
  NoteRequests(before, scon, t2con, e.Cycle);
  if (fell3 & PinT0) Pending.push_back({e.Cycle + 1, TPending::Count0, 0, 0});
  if (fell3 & PinT1) Pending.push_back({e.Cycle + 1, TPending::Count1, 0, 0});
  if (fell1 & PinT2) Pending.push_back({e.Cycle + 1, TPending::Count2, 0, 0});
  if (fell1 & PinT2EX) Timer2External(e.Cycle);
}

// ---------------------------------------------------------------- serial port

namespace {
constexpr uint64_t TicksPerBit = 16;
}  // namespace

// The transmitter's and the receiver's 16-times-bit-rate clocks. Mode 0:
// one bit per machine cycle; mode 2: a bit lasts 64 or (SMOD) 32
// oscillator periods; modes 1 and 3: timer 2 overflows when TCLK (RCLK)
// is set, else timer 1 overflows, halved when SMOD is clear.
TMachineSim::TTickSource TMachineSim::SerialTicks(bool receiver) const {
  TTickSource t;
  const int mode = SerialMode();
  const bool smod = Cpu.Sfr(sfr::PCON) & SMOD;
  if (mode == 0) {
    t.Linear = TicksPerBit;
  } else if (mode == 2) {
    t.Linear = smod ? 6 : 3;
  } else if (Cpu.Sfr(sfr::T2CON) & (receiver ? RCLK : TCLK)) {
    t.Timer = Timer2();
  } else {
    t.Timer = Timer1();
    t.Divider = smod ? 1 : 2;
    t.Phase = smod ? 0 : (receiver ? T1HalfRx : T1Half);
  }
  return t;
}

void TMachineSim::StartTransmit(uint8_t value) {
  const int mode = SerialMode();
  TxValue = static_cast<uint16_t>(value | ((mode >= 2 && (Cpu.Sfr(sfr::SCON) & TB8)) ? 0x100 : 0));
  TxBusy = true;
  if (mode == 0) {
    TxTicksLeft = 8 * TicksPerBit;  // eight bits, TI at the end of the last
  } else {
    // From the next rollover of the divide-by-16 counter: start bit and the
    // data bits, TI at the beginning of the stop bit.
    const uint64_t bits = mode == 1 ? 9 : 10;
    TxTicksLeft = (TicksPerBit - Div16) + bits * TicksPerBit;
  }
}

void TMachineSim::TryStartReceive() {
  const uint8_t scon = Cpu.Sfr(sfr::SCON);
  if (RxBusy || RxQueue.empty() || !(scon & REN)) return;
  const int mode = SerialMode();
  if (mode == 0 && (scon & RI)) return;  // mode 0 receives only with RI clear
  RxValue = RxQueue.front();
  RxQueue.pop_front();
  RxBusy = true;
  T1HalfRx = 0;
  // Mode 0: eight bits. Modes 1-3: to the centre of the stop bit.
  RxTicksLeft = mode == 0 ? 8 * TicksPerBit : (mode == 1 ? 10 : 11) * TicksPerBit - TicksPerBit / 2;
}

void TMachineSim::FinishReceive(uint64_t cycle) {
  RxBusy = false;
  uint8_t& scon = Cpu.Sfr(sfr::SCON);
  const int mode = SerialMode();
  const bool ninth = RxValue & 0x100;
  // Modes 1-3 keep the frame only with RI clear and, under SM2, a set
  // ninth (stop) bit; mode 0 always.
  const bool keep = mode == 0 || (!(scon & RI) && (!(scon & SM2) || ninth));
  if (!keep) return;
  Cpu.Sfr(sfr::SBUF) = static_cast<uint8_t>(RxValue);
  if (mode != 0) scon = ninth ? static_cast<uint8_t>(scon | RB8) : static_cast<uint8_t>(scon & ~RB8);
  RaiseFlag(sfr::SCON, RI, cycle);
}

// Serial progress over the next d cycles from SyncedUntil (timers not yet
// advanced, so the tick sources describe this interval).
void TMachineSim::AdvanceSerial(uint64_t d) {
  const TTickSource tx = SerialTicks(false);
  const uint64_t txTicks = tx.TicksIn(d);
  if (TxBusy) {
    if (txTicks >= TxTicksLeft) {
      const uint64_t done = SyncedUntil + tx.CycleOfTick(TxTicksLeft);
      TxBusy = false;
      // Nobody may be taking the output (no terminal open): keep the newest.
      if (TxOut.size() >= MaxUartOutput) TxOut.erase(TxOut.begin(), TxOut.begin() + MaxUartOutput / 2);
      TxOut.push_back({TxValue, done});
      RaiseFlag(sfr::SCON, TI, done);
    } else {
      TxTicksLeft -= txTicks;
    }
  }
  if (!tx.Linear && tx.Divider == 2) {
    const uint64_t n = tx.Timer.OverflowsIn(d) + T1Half;
    T1Half = static_cast<unsigned>(n & 1);
  }
  Div16 = static_cast<unsigned>((Div16 + txTicks) % TicksPerBit);

  if (!RxBusy) return;
  const TTickSource rx = SerialTicks(true);
  const uint64_t rxTicks = rx.TicksIn(d);
  uint64_t used = 0;
  while (RxBusy && rxTicks - used >= RxTicksLeft) {
    used += RxTicksLeft;
    FinishReceive(SyncedUntil + rx.CycleOfTick(used));
    TryStartReceive();
    // The next frame's start bit follows the rest of this stop bit.
    if (RxBusy && SerialMode() != 0) RxTicksLeft += TicksPerBit / 2;
  }
  if (RxBusy) RxTicksLeft -= rxTicks - used;
  if (!rx.Linear && rx.Divider == 2) {
    const uint64_t n = rx.Timer.OverflowsIn(d) + T1HalfRx;
    T1HalfRx = static_cast<unsigned>(n & 1);
  }
}

void TMachineSim::QueueUartInput(uint16_t value) {
  SyncTo(Boundary);
  RxQueue.push_back(static_cast<uint16_t>(value & 0x1FF));
  TryStartReceive();
  NextCheck = 0;
}

std::vector<TUartFrame> TMachineSim::TakeUartOutput() {
  std::vector<TUartFrame> out;
  out.swap(TxOut);
  return out;
}

// ---------------------------------------------------------------- catching up

void TMachineSim::SyncTo(uint64_t t) {
  if (t <= SyncedUntil) return;
  // Pin samples and counts due before t, each at the start of its cycle.
  while (!Pending.empty()) {
    auto first = std::min_element(Pending.begin(), Pending.end(),
                                  [](const TPending& a, const TPending& b) { return a.Cycle < b.Cycle; });
    if (first->Cycle >= t) break;
    const TPending e = *first;
    Pending.erase(first);
    AdvanceTo(std::max(e.Cycle, SyncedUntil));
    if (e.Kind == TPending::Sample)
      Sample(e);
    else
      CountEdge(e.Kind - TPending::Count0, e.Cycle);
  }
  AdvanceTo(t);
}

void TMachineSim::AdvanceTo(uint64_t t) {
  if (t <= SyncedUntil) return;
  const uint64_t d = t - SyncedUntil;
  AdvanceSerial(d);
  AdvanceTimers(d);
  SyncedUntil = t;
}

}  // namespace wb51
