/*
 * Turns the debugger's execution commands into plans: either one instruction step, or a breakpoint
 * list to load before running. The functions keep no state of their own and read only the
 * arguments passed in. PlanStepOver relies on SourceLineHasCall to learn whether the current
 * source line contains a call. LineStartForStop is separate: it picks where the PC should show
 * after a stop in source view.
 */
#include "mcu/ExecutionControl.h"

#include "mcu/OpcodeTable.h"

namespace wb51 {

TExecPlan PlanRun(const TLongIntList& breakpointTable) { return TExecPlan::RunWith(breakpointTable); }

TExecPlan PlanRunTo(uint16_t address) {
  TLongIntList list;
  list.Add(address);
  return TExecPlan::RunWith(std::move(list));
}

TExecPlan PlanStep(bool lineMode, const TLongIntList& lineAddrs) {
  if (lineMode && !lineAddrs.Empty()) return TExecPlan::RunWith(lineAddrs);
  return TExecPlan::SingleStep();
}

bool SourceLineHasCall(const uint8_t* code, const TLongIntList& lines, uint16_t pc, uint16_t rangeEnd) {
  const int32_t at = pc;
  const int count = lines.Count();
  // The first line starting at or above the PC (lines without code, -1,
  // never qualify); the line holding the PC ends where the next one begins.
  int i = 0;
  while (i < count && lines[i] < at) ++i;
  if (i >= count) return false;
  // When a line starts exactly at the PC, that entry is skipped, so next becomes the start of the
  // following line.
  if (lines[i] == at) ++i;
  int32_t next = rangeEnd;
  for (; i < count; ++i) {
    if (lines[i] != -1) {
      next = lines[i];
      break;
    }
  }
  // This happens when the PC is at or past the end of its line's extent, for example when no later
  // line exists and pc >= rangeEnd.
  if (at >= next) return false;
  // The walk stops at the end of program memory whatever the table says.
  for (int32_t a = at; a < next && a <= 0xFFFF; a += InstructionLength[code[a]])
    if (IsCallOpcode(code[a])) return true;
  return false;
}

TExecPlan PlanStepOver(const uint8_t* code, uint16_t pc, bool lineMode, const TStepScope* scope,
                       const TLongIntList& lineAddrs) {
  if (lineMode) {
    if (scope && scope->Lines && SourceLineHasCall(code, *scope->Lines, pc, scope->RangeEnd)) {
      TLongIntList inRange;
      // Only line starts inside the scope's range are kept; -1 entries are dropped.
      for (int32_t address : *scope->Lines)
        if (address != -1 && address >= scope->RangeBegin && address <= scope->RangeEnd) inRange.Add(address);
      if (!inRange.Empty()) return TExecPlan::RunWith(std::move(inRange));
    }
    if (!lineAddrs.Empty()) return TExecPlan::RunWith(lineAddrs);
  }
  const uint8_t op = code[pc];
  if (!IsCallOpcode(op)) return TExecPlan::SingleStep();
  // Opcode 12H is the three-byte call, so the return address is PC + 3; every other call opcode is
  // two bytes long.
  return PlanRunTo(static_cast<uint16_t>(pc + (op == 0x12 ? 3 : 2)));
}

std::optional<uint16_t> LineStartForStop(uint16_t pc, const TLongIntList& lineAddrs) {
  if (lineAddrs.Empty()) return std::nullopt;
  int best = -1;
  int32_t bestDistance = 0;
  for (int i = 0; i < lineAddrs.Count(); ++i) {
    const int32_t distance = static_cast<int32_t>(pc) - lineAddrs[i];
    // A negative distance means the line starts above pc, so it is skipped. The strict < keeps the
    // first entry when two are equally near.
    if (distance >= 0 && distance < 65535 && (best < 0 || distance < bestDistance)) {
      best = i;
      bestDistance = distance;
    }
  }
  // When no line starts at or below pc, best stays -1 and the first entry is used instead.
  return static_cast<uint16_t>(lineAddrs[best < 0 ? 0 : best]);
}

}  // namespace wb51
