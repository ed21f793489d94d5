#pragma once
// Whole-machine simulation of an 8052 on the target image: the instruction
// set with the machine cycles of the 12-clock core, timers 0, 1 and 2, the
// interrupt system, the serial port and the four ports as pins.
//
// Peripheral state is advanced lazily: the timers, the serial port and the
// interrupt flags are brought up to date only when the program touches one
// of their SFRs, when the cycle of the next event that could start an
// interrupt has come, or when a run ends. The SFR bytes of the image hold
// the registers (timer counts, flags, port latches), so views read and edit
// them as usual; whatever was edited between two runs counts from the next.
//
// Timing rules followed: an instruction reads an SFR at the end of its
// first cycle (JB, JNB, JBC: of their second) and writes at the end of its
// last (a running timer read by
// MOV A,TL0 has counted that cycle; a timer started by SETB TR0 counts from
// the next instruction); pins are sampled once a cycle and a counter input
// counts in the cycle after its falling edge was seen; an interrupt flag
// is seen by the polling in the cycle after it was set, so a request raised in the last cycle of an instruction waits
// for one more instruction; no interrupt is entered right after RETI or a write to IE or IP; the hardware call to the
// vector takes two cycles and clears TF0, TF1 and edge-triggered IE0/IE1 (not TI, RI, TF2, EXF2). In modes 1 to 3 the
// transmitter starts at the next rollover of the divide-by-16 baud counter
// and sets TI at the start of the stop bit; the receiver sets RI at the
// centre of the stop bit.
#include <bitset>
#include <cstdint>
#include <deque>
#include <vector>

#include "mcu/Cpu.h"

namespace wb51 {

namespace sfr {
constexpr uint8_t T2MOD = 0xC9, RCAP2L = 0xCA, RCAP2H = 0xCB, TL2 = 0xCC, TH2 = 0xCD;
}  // namespace sfr

// A frame the program sent or that arrives at the receiver. Bit 8 is the
// ninth data bit in modes 2 and 3 (the stop bit in mode 1).
struct TUartFrame {
  uint16_t Value = 0;
  uint64_t Cycle = 0;  // machine cycle at which the frame was complete (TI/RI)
};

class TMachineSim {
 public:
  static constexpr uint64_t Never = ~uint64_t{0};
  static constexpr uint64_t Now = Never - 1;

  // cpu must outlive the simulator.
  explicit TMachineSim(TCPU& cpu);

  // Power-on reset of the machine: ports FFH, SP 07H, the other SFRs 0,
  // cycle counter 0, no interrupt in service, serial port idle with its
  // input kept. PC and memories are left to the caller.
  void Reset();

  // Machine cycles since reset.
  uint64_t Cycles() const { return Boundary; }

  // Executes one instruction. When an interrupt is accepted at this
  // boundary, its call to the vector is made first and the first
  // instruction of the handler is the one executed.
  void Step();
  // Executes up to count instructions. Stops at an instruction boundary
  // whose PC is set in stops: after the first instruction at the earliest,
  // or right after an interrupt call that lands on a stop. Returns the
  // number of instructions executed.
  uint64_t Run(uint64_t count, const std::bitset<65536>* stops = nullptr);

  // ---- Pins ----
  // Pin levels of port 0..3: latch AND external input.
  uint8_t PortPins(int port) const;
  uint8_t PortInput(int port) const { return Input[port & 3]; }
  // External levels driven onto port 0..3 (1 = released, pulled high; 0 =
  // held low, as by a key to ground). Edges reach INT0/INT1, T0/T1, T2 and
  // T2EX at the current cycle.
  void SetPortInput(int port, uint8_t levels);

  // ---- Serial port ----
  // Queues a frame for the receiver (bit 8: ninth bit / stop bit).
  void QueueUartInput(uint16_t value);
  size_t PendingUartInput() const { return RxQueue.size(); }
  // Frames the program sent since the last call, in order; at most the
  // newest MaxUartOutput of them.
  static constexpr size_t MaxUartOutput = 65536;
  std::vector<TUartFrame> TakeUartOutput();

  // Interrupt levels in service: bit 0 low priority, bit 1 high priority.
  uint8_t LevelsInService() const { return InService; }

 private:
  friend struct TMachineBus;

  struct TTimerView;
  struct TTickSource;

  // Interrupt sources in polling order.
  enum TSource { SrcIE0, SrcTF0, SrcIE1, SrcTF1, SrcSerial, SrcTimer2, SourceCount };

  template <bool WithStops>
  uint64_t Execute(uint64_t count, const std::bitset<65536>* stops);

  // SFR access from the instruction being executed.
  uint64_t ReadCycle() const;
  uint8_t ReadSfr(uint8_t address);
  uint8_t ReadLatch(uint8_t address);
  void WriteSfr(uint8_t address, uint8_t value);
  void WriteSfrBit(uint8_t address, uint8_t mask, bool on);
  void AfterWrite(uint8_t address, uint8_t old);
  void Reti();

  // Advances timers, serial port and flags to the start of cycle t.
  void SyncTo(uint64_t t);
  void AdvanceTo(uint64_t t);
  // At an instruction boundary (Boundary): catch up, then accept a pending
  // interrupt (true: PC is at its vector now) or plan the next check.
  bool Service(uint16_t& pc);
  uint64_t NextEventCycle() const;
  bool SourceRequest(int source) const;
  void RaiseFlag(uint8_t address, uint8_t mask, uint64_t cycle);
  void NoteRequests(uint8_t tcon, uint8_t scon, uint8_t t2con, uint64_t cycle);

  // Timers.
  TTimerView Timer0Low() const;
  TTimerView Timer0High() const;
  TTimerView Timer1() const;
  TTimerView Timer2() const;
  void AdvanceTimers(uint64_t d);
  void CountEdge(int timer, uint64_t at);
  void Timer2External(uint64_t at);

  // Pins.
  uint8_t Pins(int port) const { return static_cast<uint8_t>(Cpu.SFR[(port << 4) & 0x7F] & Input[port]); }
  void PinsChanged(uint64_t cycle);
  struct TPending;
  void Sample(const TPending& e);

  // Serial port.
  TTickSource SerialTicks(bool receiver) const;
  void AdvanceSerial(uint64_t d);
  void StartTransmit(uint8_t value);
  void TryStartReceive();
  void FinishReceive(uint64_t cycle);
  int SerialMode() const { return Cpu.SFR[0x98 & 0x7F] >> 6; }

  TCPU& Cpu;
  uint64_t Boundary = 0;                 // current instruction boundary
  uint64_t InstrEnd = 0;                 // end of the instruction being executed
  uint8_t Op = 0;                        // its opcode
  uint64_t SyncedUntil = 0;              // peripherals are up to date until here
  uint64_t NextCheck = 0;                // boundary at which Service must run
  uint64_t VisibleAt[SourceCount] = {};  // first boundary at which each request can be taken
  uint8_t InService = 0;
  uint8_t SavedTcon = 0, SavedScon = 0, SavedT2con = 0;  // request flags at the end of the last run
  bool BlockNext = false;                                // RETI or IE/IP write: one more instruction first
  uint8_t Input[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t LastP1 = 0xFF, LastP3 = 0xFF;

  // Serial port.
  bool TxBusy = false;
  uint16_t TxValue = 0;
  uint64_t TxTicksLeft = 0;
  unsigned Div16 = 0;     // transmitter's divide-by-16 counter
  unsigned T1Half = 0;    // divide-by-2 of timer 1 overflows when SMOD is 0 (transmitter)
  unsigned T1HalfRx = 0;  // the same for the receiver
  bool RxBusy = false;
  uint64_t RxTicksLeft = 0;
  uint16_t RxValue = 0;
  std::deque<uint16_t> RxQueue;
  std::vector<TUartFrame> TxOut;

  // Pin samples and counter-input counts due in a later cycle.
  struct TPending {
    enum TKind { Sample, Count0, Count1, Count2 };
    uint64_t Cycle;
    int Kind;
    uint8_t P1, P3;  // Sample: the levels to sample
  };
  std::vector<TPending> Pending;
};

}  // namespace wb51
