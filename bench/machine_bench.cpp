// Whole-machine simulator throughput on a timer-interrupt-driven program:
// timer 0 in mode 2 interrupts every 250 machine cycles; its handler saves
// ACC and PSW, counts, toggles P1.0 (an LED) and returns, while the main
// loop runs the instruction mix of sim_bench (arithmetic, MOVX/MOVC, bit
// operations, calls). Prints instructions per second, the interrupts
// taken and the machine cycles, for the batch entry point and for runs of
// 2048 instructions (the way the offline run loop calls it).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "mcu/MachineSim.h"

using namespace wb51;

namespace {

const std::vector<uint8_t> Vectors = {
    0x02, 0x01, 0x00,  // 0000 LJMP 0100H
};

const std::vector<uint8_t> TimerHandler = {
    0xC0, 0xE0,  // 000B PUSH ACC
    0xC0, 0xD0,  // 000D PUSH PSW
    0x05, 0x70,  // 000F INC 70H          interrupts taken (low byte)
    0xB2, 0x90,  // 0011 CPL P1.0         the LED
    0xD0, 0xD0,  // 0013 POP PSW
    0xD0, 0xE0,  // 0015 POP ACC
    0x32,        // 0017 RETI
};

const std::vector<uint8_t> MainProgram = {
    0x75, 0x81, 0x60,  // 0100 MOV SP,#60H
    0x75, 0x89, 0x02,  // 0103 MOV TMOD,#02H      timer 0, mode 2
    0x75, 0x8C, 0x06,  // 0106 MOV TH0,#06H       250 cycles
    0x75, 0x8A, 0x06,  // 0109 MOV TL0,#06H
    0x75, 0xA8, 0x82,  // 010C MOV IE,#82H
    0xD2, 0x8C,        // 010F SETB TR0
    0x90, 0x20, 0x00,  // 0111 MOV DPTR,#2000H
    0x7F, 0x40,        // 0114 outer: MOV R7,#40H
    0xE5, 0x30,        // 0116 loop: MOV A,30H
    0x24, 0x07,        // 0118 ADD A,#07H
    0x35, 0x31,        // 011A ADDC A,31H
    0xF5, 0x30,        // 011C MOV 30H,A
    0x79, 0x40,        // 011E MOV R1,#40H
    0xF7,              // 0120 MOV @R1,A
    0x09,              // 0121 INC R1
    0x86, 0x32,        // 0122 MOV 32H,@R1
    0x95, 0x32,        // 0124 SUBB A,32H
    0xD4,              // 0126 DA A
    0xFE,              // 0127 MOV R6,A
    0xF0,              // 0128 MOVX @DPTR,A
    0xA3,              // 0129 INC DPTR
    0xE0,              // 012A MOVX A,@DPTR
    0x93,              // 012B MOVC A,@A+DPTR
    0xA2, 0x00,        // 012C MOV C,00H
    0xB3,              // 012E CPL C
    0x92, 0x01,        // 012F MOV 01H,C
    0x72, 0x02,        // 0131 ORL C,02H
    0xD2, 0x03,        // 0133 SETB 03H
    0xC2, 0x03,        // 0135 CLR 03H
    0x12, 0x01, 0x50,  // 0137 LCALL 0150H
    0xB4, 0x10, 0x00,  // 013A CJNE A,#10H,013DH
    0x63, 0x33, 0x5A,  // 013D XRL 33H,#5AH
    0x54, 0x7F,        // 0140 ANL A,#7FH
    0xDF, 0xD2,        // 0142 DJNZ R7,loop
    0x80, 0xCE,        // 0144 SJMP outer
};

const std::vector<uint8_t> Subroutine = {
    0xC0, 0xE0,  // 0150 PUSH ACC
    0xA4,        // 0152 MUL AB
    0x84,        // 0153 DIV AB
    0x23,        // 0154 RL A
    0xC4,        // 0155 SWAP A
    0x8E, 0xF0,  // 0156 MOV B,R6
    0xD0, 0xE0,  // 0158 POP ACC
    0x22,        // 015A RET
};

std::unique_ptr<TCPU> MakeImage() {
  auto cpu = std::make_unique<TCPU>();
  std::copy(Vectors.begin(), Vectors.end(), cpu->Code);
  std::copy(TimerHandler.begin(), TimerHandler.end(), cpu->Code + 0x0B);
  std::copy(MainProgram.begin(), MainProgram.end(), cpu->Code + 0x100);
  std::copy(Subroutine.begin(), Subroutine.end(), cpu->Code + 0x150);
  return cpu;
}

struct TTimer {
  std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
  std::clock_t Cpu = std::clock();
};

void Report(const char* what, uint64_t count, const TTimer& since, const TMachineSim& sim, const TCPU& cpu,
            uint64_t interrupts) {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - since.Wall).count();
  const double used = static_cast<double>(std::clock() - since.Cpu) / CLOCKS_PER_SEC;
  const double n = static_cast<double>(count);
  std::printf(
      "%-34s %llu instructions: %.1f million/s wall clock (%.3f s), %.1f million/s processor time "
      "(%.3f s); %llu interrupts, %llu machine cycles, P1 %.2X\n",
      what, static_cast<unsigned long long>(count), n / wall / 1e6, wall, n / used / 1e6, used,
      static_cast<unsigned long long>(interrupts), static_cast<unsigned long long>(sim.Cycles()), cpu.Sfr(sfr::P1));
}

// Interrupts taken: the handler counts them in 70H; every 256 of them one
// wrap, recovered from the cycle count (one every 250 cycles).
uint64_t InterruptsTaken(const TMachineSim& sim) { return sim.Cycles() / 250; }

}  // namespace

int main(int argc, char** argv) {
  uint64_t count = 200'000'000;
  if (argc > 1) count = std::strtoull(argv[1], nullptr, 10);
  if (count == 0) count = 200'000'000;

  {
    auto cpu = MakeImage();
    TMachineSim sim(*cpu);
    sim.Reset();
    const TTimer start;
    const uint64_t done = sim.Run(count);
    Report("TMachineSim::Run (batch):", done, start, sim, *cpu, InterruptsTaken(sim));
  }
  {
    auto cpu = MakeImage();
    TMachineSim sim(*cpu);
    sim.Reset();
    const TTimer start;
    uint64_t done = 0;
    while (done < count) done += sim.Run(std::min<uint64_t>(2048, count - done));
    Report("TMachineSim::Run (2048 at a time):", done, start, sim, *cpu, InterruptsTaken(sim));
  }
  return 0;
}
