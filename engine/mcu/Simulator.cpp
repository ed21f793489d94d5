/*
 * Runs the instruction-level interpreter on a CPU. Each entry point wraps the CPU in a core whose
 * SFRs are plain bytes, steps a local copy of PC and writes it back once at the end.
 */
#include "mcu/Simulator.h"

#include "mcu/CoreStep.h"

namespace wb51 {

namespace {

// Every SFR a plain byte: the instruction-only model.
using TMachine = core::TCore<core::TPlainBus>;

}  // namespace

void SimulateInstruction(TCPU& cpu) {
  const TMachine m(cpu);
  uint16_t pc = cpu.PC;
  m.Step(pc);
  cpu.PC = pc;
}

uint64_t SimulateInstructions(TCPU& cpu, uint64_t count, int32_t stopAt) {
  const TMachine m(cpu);
  uint16_t pc = cpu.PC;
  uint64_t done = 0;
  // A stopAt outside 0..0xFFFF can never equal the 16-bit PC, so this loop leaves out the compare.
  if (stopAt < 0 || stopAt > 0xFFFF) {
    for (; done < count; ++done) m.Step(pc);
  } else {
    const uint16_t stop = static_cast<uint16_t>(stopAt);
    while (done < count) {
      m.Step(pc);
      ++done;
      if (pc == stop) break;
    }
  }
  cpu.PC = pc;
  return done;
}

}  // namespace wb51
