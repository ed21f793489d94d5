#pragma once
// The decisions behind the debugger's execution commands. Every run-like
// command is carried out by loading a set of breakpoint addresses and
// running; stepping over a call and stepping by source line only differ in
// the set they load. These functions choose the set (or a single
// instruction step) from plain data, so the main window merely executes the
// plan on the link and the choices are testable without a target.
#include <cstdint>
#include <optional>

#include "common/LongIntList.h"
#include "mcu/OpcodeTable.h"

namespace wb51 {

// What an execution command does on the link: one instruction step, or
// SetBreakpoints(Breakpoints) followed by a run.
struct TExecPlan {
  enum TKind { Step, Run };
  TKind Kind = Step;
  TLongIntList Breakpoints;  // only for Run

  static TExecPlan SingleStep() { return {}; }
  static TExecPlan RunWith(TLongIntList list) { return {Run, std::move(list)}; }
  bool operator==(const TExecPlan&) const = default;
};

// Run: the user's breakpoint table.
TExecPlan PlanRun(const TLongIntList& breakpointTable);
// Run to cursor / to an address: that one address only; the user's
// breakpoints are not included.
TExecPlan PlanRunTo(uint16_t address);

// Single step. lineMode: the debug window shows source and stepping by line
// is switched on. With line addresses, run until any line start is reached;
// otherwise one instruction.
TExecPlan PlanStep(bool lineMode, const TLongIntList& lineAddrs);

// The module (or function) around the PC, as far as step over needs it.
struct TStepScope {
  const TLongIntList* Lines = nullptr;  // the module's line table (entry i: line i + 1, or -1)
  uint16_t RangeBegin = 0;              // the function's range when a function holds the PC,
  uint16_t RangeEnd = 0;                // else the module's (both ends included)
};

// Step over. code: the whole 64 KB program memory; scope: the module found
// around the PC (null when none).
//  - line mode, when the source line at the PC contains a call: run until
//    any line of the same function (or module) is reached;
//  - line mode otherwise: run until any line start of the program;
//  - instruction level: a call loads the one address behind it (PC + 2
//    after ACALL, PC + 3 after LCALL) and runs; anything else is one step.
TExecPlan PlanStepOver(const uint8_t* code, uint16_t pc, bool lineMode, const TStepScope* scope,
                       const TLongIntList& lineAddrs);

// Whether the source line starting at or containing pc (its extent taken
// from the line table, ending at the next line with code or at rangeEnd)
// holds an ACALL or LCALL from pc on.
bool SourceLineHasCall(const uint8_t* code, const TLongIntList& lines, uint16_t pc, uint16_t rangeEnd);

// The PC after Stop in source view: the line start nearest at or below pc
// (the first one on ties); the first line start when none lies below;
// nullopt (PC unchanged) when there are no line starts.
std::optional<uint16_t> LineStartForStop(uint16_t pc, const TLongIntList& lineAddrs);

}  // namespace wb51
