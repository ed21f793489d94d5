// Whole-machine simulator: the hardware rules of the 8051 data sheet,
// counted by hand (machine cycles of the 12-clock core).
#include <gtest/gtest.h>

#include <bitset>
#include <initializer_list>
#include <memory>
#include <vector>

#include "mcu/MachineSim.h"
#include "mcu/Simulator.h"

using namespace wb51;

namespace {

class MachineSimTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCPU> Cpu = std::make_unique<TCPU>();
  TMachineSim Sim{*Cpu};

  void SetUp() override { Sim.Reset(); }

  void Put(uint16_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Cpu->Code[at++] = b;
  }
  uint8_t& Sfr(uint8_t address) { return Cpu->Sfr(address); }
  // Runs until PC reaches `pc` at an instruction boundary (at most n instructions).
  uint64_t RunTo(uint16_t pc, uint64_t n = 100000) {
    std::bitset<65536> stops;
    stops.set(pc);
    return Sim.Run(n, &stops);
  }
};

TEST_F(MachineSimTest, ResetValues) {
  Sfr(sfr::TCON) = 0x55;
  Cpu->PC = 0x1234;
  Sim.Run(1);
  Sim.Reset();
  EXPECT_EQ(Sim.Cycles(), 0u);
  for (uint8_t port : {sfr::P0, sfr::P1, sfr::P2, sfr::P3}) EXPECT_EQ(Sfr(port), 0xFF);
  EXPECT_EQ(Sfr(sfr::SP), 0x07);
  EXPECT_EQ(Sfr(sfr::TCON), 0x00);
  EXPECT_EQ(Cpu->PC, 0x1235) << "PC is the caller's";
}

// Machine cycles come from the opcode table: 1, 2 or 4.
TEST_F(MachineSimTest, CyclesPerInstruction) {
  // NOP, MOV A,#05H, MOV B,#03H, MUL AB, DIV AB, LJMP 0020H
  Put(0, {0x00, 0x74, 0x05, 0x75, 0xF0, 0x03, 0xA4, 0x84, 0x02, 0x00, 0x20});
  for (uint64_t total : {1, 2, 4, 8, 12, 14}) {
    Sim.Run(1);
    EXPECT_EQ(Sim.Cycles(), total);
  }
  EXPECT_EQ(Cpu->PC, 0x0020);
}

// Timer 0 overflows in the last cycle of a NOP: the polling cycle after it
// belongs to the next instruction, which therefore runs before the call.
// The call takes two cycles and clears TF0.
TEST_F(MachineSimTest, RequestRaisedInLastCycleWaitsOneInstruction) {
  Put(0x000B, {0x32});  // RETI
  Put(0x0100, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  Cpu->PC = 0x0100;
  Sfr(sfr::TMOD) = 0x01;
  Sfr(sfr::TH0) = 0xFF;
  Sfr(sfr::TL0) = 0xFE;  // overflows in the second cycle from now
  Sfr(sfr::TCON) = 0x10;
  Sfr(sfr::IE) = 0x82;
  Sim.Run(2);  // NOP (TL0 FFH), NOP (overflow in its only cycle)
  EXPECT_EQ(Sfr(sfr::TCON) & 0x20, 0x20);
  EXPECT_EQ(Cpu->PC, 0x0102);
  Sim.Run(1);  // the third NOP still runs, then the call
  EXPECT_EQ(Cpu->PC, 0x0103);
  EXPECT_EQ(Sim.Cycles(), 3u);
  std::bitset<65536> stops;
  stops.set(0x000B);
  EXPECT_EQ(Sim.Run(5, &stops), 0u) << "the call lands on a stop before any instruction";
  EXPECT_EQ(Cpu->PC, 0x000B);
  EXPECT_EQ(Sim.Cycles(), 5u);
  EXPECT_EQ(Sfr(sfr::TCON) & 0x20, 0) << "TF0 cleared by the call";
  EXPECT_EQ(Sfr(sfr::SP), 0x09);
  EXPECT_EQ(Cpu->IRam[0x08], 0x03);
  EXPECT_EQ(Cpu->IRam[0x09], 0x01);
  EXPECT_EQ(Sim.LevelsInService(), 1);
}

// A request already pending when a two-cycle instruction starts is taken
// right after it.
TEST_F(MachineSimTest, RequestRaisedBeforeLastCycleIsTakenAfterTheInstruction) {
  Put(0x0100, {0x80, 0xFE});  // SJMP $
  Cpu->PC = 0x0100;
  Sfr(sfr::TMOD) = 0x01;
  Sfr(sfr::TH0) = 0xFF;
  Sfr(sfr::TL0) = 0xFF;  // overflows in the first cycle of the SJMP
  Sfr(sfr::TCON) = 0x10;
  Sfr(sfr::IE) = 0x82;
  std::bitset<65536> stops;
  stops.set(0x000B);
  EXPECT_EQ(Sim.Run(10, &stops), 1u);
  EXPECT_EQ(Cpu->PC, 0x000B);
  EXPECT_EQ(Sim.Cycles(), 4u);  // SJMP 2 + call 2
}

// After RETI and after a write to IE, one more instruction runs first.
TEST_F(MachineSimTest, RetiAndIeWriteDelayTheNextEntry) {
  Put(0x0003, {0x32});                                // INT0 handler: RETI
  Put(0x0100, {0x75, 0xA8, 0x81, 0x00, 0x00, 0x00});  // MOV IE,#81H; NOP; NOP
  Cpu->PC = 0x0100;
  Sfr(sfr::TCON) = 0x03;  // IE0 pending, edge-triggered
  Sim.Run(1);             // MOV IE
  EXPECT_EQ(Cpu->PC, 0x0103);
  Sim.Run(1);  // the NOP after the write runs before the call...
  EXPECT_EQ(Cpu->PC, 0x0104);
  Sim.Run(1);  // ...then the call and the handler's RETI
  EXPECT_EQ(Cpu->PC, 0x0104);
  EXPECT_EQ(Sfr(sfr::TCON) & 0x02, 0) << "edge-triggered IE0 cleared by the call";
  Sfr(sfr::TCON) |= 0x02;  // a new request, raised while stopped
  Sim.Run(1);              // RETI blocks: this NOP runs first
  EXPECT_EQ(Cpu->PC, 0x0105);
}

// A high-priority request interrupts a low-priority handler; a second
// low-priority one waits for its RETI, which restores the level.
TEST_F(MachineSimTest, PrioritiesAndNesting) {
  Put(0x0003, {0x00, 0x00, 0x00, 0x00, 0x32});  // INT0 (low): NOPs, RETI
  Put(0x000B, {0x32});                          // timer 0 (high)
  Put(0x0013, {0x32});                          // INT1 (low)
  Put(0x0100, {0x80, 0xFE});
  Cpu->PC = 0x0100;
  Sfr(sfr::IP) = 0x02;
  Sfr(sfr::IE) = 0x87;
  Sfr(sfr::TCON) = 0x05;  // edge-triggered INT0 and INT1
  Sfr(sfr::TCON) |= 0x02;
  Sim.Run(1);  // INT0's call, then the first NOP of its handler
  EXPECT_EQ(Cpu->PC, 0x0004);
  EXPECT_EQ(Sim.LevelsInService(), 1);
  Sfr(sfr::TCON) |= 0x08 | 0x20;  // INT1 (low) and TF0 (high) while in INT0
  EXPECT_EQ(RunTo(0x000B, 5), 0u) << "timer 0 preempts at once";
  EXPECT_EQ(Sim.LevelsInService(), 3);
  Sim.Run(1);  // timer 0's RETI
  EXPECT_EQ(Cpu->PC, 0x0004);
  EXPECT_EQ(Sim.LevelsInService(), 1);
  RunTo(0x0013);  // INT1 only after INT0's handler returned
  EXPECT_EQ(Cpu->PC, 0x0013);
  EXPECT_EQ(Sim.LevelsInService(), 1);
  EXPECT_EQ(Cpu->IRam[Sfr(sfr::SP) - 1], 0x00) << "returns into the SJMP loop at 0100H";
  EXPECT_EQ(Cpu->IRam[Sfr(sfr::SP)], 0x01);
}

// Level-triggered INT0 from a key held low enters again after every RETI;
// released, it stops. Edge-triggered enters once per press.
TEST_F(MachineSimTest, ExternalInterruptFromPins) {
  Put(0x0003, {0x0A, 0x32});  // INC R2; RETI
  Put(0x0100, {0x80, 0xFE});
  Cpu->PC = 0x0100;
  Sfr(sfr::IE) = 0x81;
  Sim.Run(10);
  EXPECT_EQ(Cpu->IRam[2], 0);
  Sim.SetPortInput(3, 0xFB);  // INT0 low, level-triggered
  Sim.Run(30);
  const uint8_t entries = Cpu->IRam[2];
  EXPECT_GE(entries, 5);
  Sim.SetPortInput(3, 0xFF);
  Sim.Run(30);
  EXPECT_LE(Cpu->IRam[2], entries + 1);
  const uint8_t released = Cpu->IRam[2];
  Sim.Run(30);
  EXPECT_EQ(Cpu->IRam[2], released);

  Sfr(sfr::TCON) |= 0x01;  // edge-triggered
  for (int press = 0; press < 3; ++press) {
    Sim.SetPortInput(3, 0xFB);
    Sim.Run(20);
    Sim.SetPortInput(3, 0xFF);
    Sim.Run(20);
  }
  EXPECT_EQ(Cpu->IRam[2], released + 3);
}

// Port reads give the pins (latch AND outside level); read-modify-write
// instructions work on the latch.
TEST_F(MachineSimTest, PortsArePins) {
  Put(0, {0xE5, 0x90,        // MOV A,P1
          0x43, 0x90, 0x00,  // ORL P1,#00H
          0xA2, 0x90,        // MOV C,P1.0
          0xB2, 0x91});      // CPL P1.1
  Sim.SetPortInput(1, 0xF0);
  EXPECT_EQ(Sim.PortPins(1), 0xF0);
  Sim.Run(1);
  EXPECT_EQ(Sfr(sfr::ACC), 0xF0);
  Sim.Run(1);
  EXPECT_EQ(Sfr(sfr::P1), 0xFF) << "the latch keeps its ones";
  Sim.Run(1);
  EXPECT_FALSE(Cpu->GetCY());
  Sim.Run(1);
  EXPECT_EQ(Sfr(sfr::P1), 0xFD);
  EXPECT_EQ(Sim.PortPins(1), 0xF0);
}

// MOVX through R0/R1 puts P2 on the high address lines.
TEST_F(MachineSimTest, MovxThroughRiUsesP2) {
  Put(0, {0x75, 0xA0, 0x12, 0x78, 0x34, 0xE2});  // MOV P2,#12H; MOV R0,#34H; MOVX A,@R0
  Cpu->XData[0x1234] = 0x5A;
  Sim.Run(3);
  EXPECT_EQ(Sfr(sfr::ACC), 0x5A);
}

// Mode 1 at 9600 baud (11.0592 MHz, TH1 = FDH, SMOD 0): timer 1 overflows
// every 3 cycles, the baud clock ticks on every second one, a bit takes
// 16 ticks = 96 cycles. The transmitter starts at the next rollover of its
// divide-by-16 counter and sets TI at the start of the stop bit.
TEST_F(MachineSimTest, Mode1TransmitTiming) {
  Put(0, {0x75, 0x99, 0x41,  // MOV SBUF,#41H
          0x30, 0x99, 0xFD,  // JNB TI,$
          0x80, 0xFE});
  Sfr(sfr::TMOD) = 0x20;
  Sfr(sfr::TH1) = 0xFD;
  Sfr(sfr::TL1) = 0xFD;
  Sfr(sfr::SCON) = 0x40;
  Sfr(sfr::TCON) = 0x40;
  RunTo(0x0006);
  const std::vector<TUartFrame> sent = Sim.TakeUartOutput();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Value, 0x41);
  // Ticks at cycles 5, 11, 17, ...: tick k in cycle 6k - 1. The write ends
  // in cycle 2 with the counter at 0: 16 ticks to the rollover, then 9 bits.
  EXPECT_EQ(sent[0].Cycle, 6u * (16 + 9 * 16) - 1);
  EXPECT_GE(Sim.Cycles(), sent[0].Cycle);
  EXPECT_LE(Sim.Cycles(), sent[0].Cycle + 3);
}

// Frames from outside: RI at the centre of the stop bit with the byte in
// SBUF; a frame arriving while RI is still set is lost; under SM2 in mode
// 3 only frames with the ninth bit set are taken.
TEST_F(MachineSimTest, Receive) {
  Put(0, {0x80, 0xFE});
  Sfr(sfr::TMOD) = 0x20;
  Sfr(sfr::TH1) = 0xFF;
  Sfr(sfr::TL1) = 0xFF;
  Sfr(sfr::PCON) = 0x80;  // SMOD: a tick per overflow, a tick per cycle
  Sfr(sfr::TCON) = 0x40;
  Sfr(sfr::SCON) = 0x50;  // mode 1, REN
  Sim.QueueUartInput('A');
  Sim.QueueUartInput('B');
  Sim.Run(200);
  EXPECT_EQ(Sfr(sfr::SCON) & 0x01, 0x01);
  EXPECT_EQ(Sfr(sfr::SBUF), 'A') << "B arrived with RI still set";
  EXPECT_EQ(Sim.PendingUartInput(), 0u);

  Sfr(sfr::SCON) = 0xF0;      // mode 3, SM2, REN
  Sim.QueueUartInput(0x111);  // ninth bit set: an address
  Sim.QueueUartInput(0x022);  // data, ignored under SM2
  Sim.Run(400);
  EXPECT_EQ(Sfr(sfr::SBUF), 0x11);
  EXPECT_EQ(Sfr(sfr::SCON) & 0x05, 0x05) << "RI and RB8";
}

// Counting T0 edges and gating timer 1 by INT1 from outside.
TEST_F(MachineSimTest, CounterAndGateFromPins) {
  Put(0, {0x80, 0xFE});
  Sfr(sfr::TMOD) = 0x95;  // timer 0 counter mode 1; timer 1 gated mode 1
  Sfr(sfr::TCON) = 0x50;
  for (int k = 0; k < 7; ++k) {
    Sim.SetPortInput(3, 0xEF);
    Sim.Run(1);
    Sim.SetPortInput(3, 0xFF);
    Sim.Run(1);
  }
  EXPECT_EQ(Sfr(sfr::TL0), 7);
  const uint8_t t1 = Sfr(sfr::TL1);
  EXPECT_EQ(t1, 28) << "14 SJMPs of 2 cycles";
  Sim.SetPortInput(3, 0xF7);  // INT1 low stops timer 1
  Sim.Run(10);
  EXPECT_EQ(Sfr(sfr::TL1), t1);
}

// Timer 2 as the baud-rate generator (RCAP2 = FFDCH: 9600 baud) counts
// six times per cycle and raises no TF2.
TEST_F(MachineSimTest, Timer2BaudRateGenerator) {
  Put(0, {0x75, 0x99, 0x55, 0x30, 0x99, 0xFD, 0x80, 0xFE});
  Sfr(sfr::RCAP2H) = 0xFF;
  Sfr(sfr::RCAP2L) = 0xDC;
  Sfr(sfr::TH2) = 0xFF;
  Sfr(sfr::TL2) = 0xDC;
  Sfr(sfr::T2CON) = 0x34;  // RCLK, TCLK, TR2
  Sfr(sfr::SCON) = 0x50;
  RunTo(0x0006);
  const std::vector<TUartFrame> sent = Sim.TakeUartOutput();
  ASSERT_EQ(sent.size(), 1u);
  // 36 counts per overflow at 6 per cycle: a tick every 6 cycles, as above.
  EXPECT_EQ(sent[0].Cycle, 6u * (16 + 9 * 16) - 1);
  EXPECT_EQ(Sfr(sfr::T2CON) & 0x80, 0);
}

// With the machine off the instruction-only simulator is untouched: a
// timer program leaves the timer registers as plain bytes.
TEST_F(MachineSimTest, InstructionOnlySimulatorIgnoresPeripherals) {
  Put(0, {0xD2, 0x8C, 0x00, 0x00});  // SETB TR0; NOP; NOP
  auto plain = std::make_unique<TCPU>();
  std::copy(Cpu->Code, Cpu->Code + 16, plain->Code);
  SimulateInstructions(*plain, 3);
  EXPECT_EQ(plain->Sfr(sfr::TL0), 0);
  Sim.Run(3);
  EXPECT_EQ(Sfr(sfr::TL0), 2);
}

}  // namespace
