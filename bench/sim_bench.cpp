// Instruction simulator throughput on a realistic instruction mix:
// arithmetic with flags, MOV in every addressing mode, MOVX/MOVC, bit
// operations, DJNZ/CJNE loops and subroutine calls with stack traffic.
// Prints instructions per second for the batch entry point and for one
// call per instruction (the way the offline run loop steps).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "mcu/Simulator.h"

using namespace wb51;

namespace {

const std::vector<uint8_t> MainProgram = {
    0x75, 0x81, 0x60,  // 0000 MOV SP,#60H
    0x90, 0x20, 0x00,  // 0003 MOV DPTR,#2000H
    0x7F, 0x40,        // 0006 outer: MOV R7,#40H
    0xE5, 0x30,        // 0008 loop: MOV A,30H
    0x24, 0x07,        // 000A ADD A,#07H
    0x35, 0x31,        // 000C ADDC A,31H
    0xF5, 0x30,        // 000E MOV 30H,A
    0x79, 0x40,        // 0010 MOV R1,#40H
    0xF7,              // 0012 MOV @R1,A
    0x09,              // 0013 INC R1
    0x86, 0x32,        // 0014 MOV 32H,@R1
    0x95, 0x32,        // 0016 SUBB A,32H
    0xD4,              // 0018 DA A
    0xFE,              // 0019 MOV R6,A
    0xF0,              // 001A MOVX @DPTR,A
    0xA3,              // 001B INC DPTR
    0xE0,              // 001C MOVX A,@DPTR
    0x93,              // 001D MOVC A,@A+DPTR
    0xA2, 0x00,        // 001E MOV C,00H
    0xB3,              // 0020 CPL C
    0x92, 0x01,        // 0021 MOV 01H,C
    0x72, 0x02,        // 0023 ORL C,02H
    0xD2, 0x03,        // 0025 SETB 03H
    0xC2, 0x03,        // 0027 CLR 03H
    0x12, 0x00, 0x40,  // 0029 LCALL 0040H
    0xB4, 0x10, 0x00,  // 002C CJNE A,#10H,002FH
    0x63, 0x33, 0x5A,  // 002F XRL 33H,#5AH
    0x54, 0x7F,        // 0032 ANL A,#7FH
    0xDF, 0xD2,        // 0034 DJNZ R7,loop
    0x80, 0xCE,        // 0036 SJMP outer
};

const std::vector<uint8_t> Subroutine = {
    0xC0, 0xE0,  // 0040 PUSH ACC
    0xA4,        // 0042 MUL AB
    0x84,        // 0043 DIV AB
    0x23,        // 0044 RL A
    0xC4,        // 0045 SWAP A
    0x8E, 0xF0,  // 0046 MOV B,R6
    0xD0, 0xE0,  // 0048 POP ACC
    0x22,        // 004A RET
};

std::unique_ptr<TCPU> MakeImage() {
  auto cpu = std::make_unique<TCPU>();
  cpu->Sfr(sfr::SP) = 0x07;
  std::copy(MainProgram.begin(), MainProgram.end(), cpu->Code);
  std::copy(Subroutine.begin(), Subroutine.end(), cpu->Code + 0x40);
  cpu->PC = 0;
  return cpu;
}

// Wall-clock and processor time: other processes sharing the machine slow
// the first down but not the second.
struct TTimer {
  std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
  std::clock_t Cpu = std::clock();
};

void Report(const char* what, uint64_t count, const TTimer& since, const TCPU& cpu) {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - since.Wall).count();
  const double used = static_cast<double>(std::clock() - since.Cpu) / CLOCKS_PER_SEC;
  const double n = static_cast<double>(count);
  std::printf(
      "%-37s %llu instructions: %.1f million/s wall clock (%.3f s), %.1f million/s processor time "
      "(%.3f s); final PC %.4X\n",
      what, static_cast<unsigned long long>(count), n / wall / 1e6, wall, n / used / 1e6, used, cpu.PC);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t count = 200'000'000;
  if (argc > 1) count = std::strtoull(argv[1], nullptr, 10);
  if (count == 0) count = 200'000'000;

  {
    auto cpu = MakeImage();
    const TTimer start;
    const uint64_t done = SimulateInstructions(*cpu, count);
    Report("SimulateInstructions (batch):", done, start, *cpu);
  }
  {
    auto cpu = MakeImage();
    const TTimer start;
    for (uint64_t k = 0; k < count; ++k) SimulateInstruction(*cpu);
    Report("SimulateInstruction (one call each):", count, start, *cpu);
  }
  return 0;
}
