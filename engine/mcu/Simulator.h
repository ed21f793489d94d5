#pragma once
// Instruction-level 8051 interpreter working directly on the target image.
// It models no peripherals, interrupts or timing: SFRs are plain bytes.
#include "mcu/Cpu.h"

namespace wb51 {

// Executes the instruction at cpu.PC and leaves cpu.PC at the next
// instruction to execute. Never fails; the undefined opcode A5H is a 1-byte
// no-op. Afterwards PSW.P holds the parity of ACC.
void SimulateInstruction(TCPU& cpu);

// Executes up to `count` instructions; stops early (after at least one
// instruction) when PC reaches `stopAt` (pass a negative value for none).
// Returns the number executed. Same behaviour as calling
// SimulateInstruction in a loop, only faster.
uint64_t SimulateInstructions(TCPU& cpu, uint64_t count, int32_t stopAt = -1);

}  // namespace wb51
