// Which breakpoint set (or single step) each execution command chooses, the
// call test of source-level step over and the PC adjustment after Stop.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "mcu/ExecutionControl.h"

using namespace wb51;

namespace {

TLongIntList List(std::initializer_list<int32_t> values) {
  TLongIntList list;
  for (int32_t v : values) list.Add(v);
  return list;
}

struct CodeImage {
  std::unique_ptr<uint8_t[]> bytes = std::make_unique<uint8_t[]>(65536);
  CodeImage() { std::memset(bytes.get(), 0, 65536); }  // all NOP
  void Put(uint16_t at, std::initializer_list<uint8_t> b) {
    for (uint8_t x : b) bytes[at++] = x;
  }
  const uint8_t* data() const { return bytes.get(); }
};

TExecPlan Step() { return TExecPlan::SingleStep(); }
TExecPlan RunSet(std::initializer_list<int32_t> list) { return TExecPlan::RunWith(List(list)); }

}  // namespace

TEST(ExecutionControl, CallOpcodes) {
  int calls = 0;
  for (int op = 0; op < 256; ++op) {
    const bool call = IsCallOpcode(static_cast<uint8_t>(op));
    calls += call;
    if (call) {
      EXPECT_TRUE(op == 0x12 || (op & 0x1F) == 0x11) << op;
    }
  }
  EXPECT_EQ(calls, 9);               // eight ACALL pages and LCALL
  EXPECT_FALSE(IsCallOpcode(0x01));  // AJMP
  EXPECT_FALSE(IsCallOpcode(0x02));  // LJMP
}

TEST(ExecutionControl, RunLoadsTheUserTableAndRunToLoadsOnlyItsAddress) {
  const TLongIntList user = List({0x0200, 0x0105, 0x0300});
  EXPECT_EQ(PlanRun(user), RunSet({0x0200, 0x0105, 0x0300}));
  EXPECT_EQ(PlanRun(TLongIntList{}), RunSet({}));
  // Run to cursor with a user breakpoint between PC and the caret: only the
  // caret address is loaded.
  EXPECT_EQ(PlanRunTo(0x0180), RunSet({0x0180}));
}

TEST(ExecutionControl, SingleStep) {
  const TLongIntList lines = List({0x0100, 0x0104, 0x0200});
  EXPECT_EQ(PlanStep(false, lines), Step());
  EXPECT_EQ(PlanStep(true, TLongIntList{}), Step());
  EXPECT_EQ(PlanStep(true, lines), RunSet({0x0100, 0x0104, 0x0200}));
}

TEST(ExecutionControl, StepOverAtInstructionLevel) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    TExecPlan plan;
  };
  const Case cases[] = {
      {"LCALL", {0x12, 0x08, 0x00}, RunSet({0x0103})},
      {"ACALL page 0", {0x11, 0x40}, RunSet({0x0102})},
      {"ACALL page 7", {0xF1, 0x40}, RunSet({0x0102})},
      {"LJMP", {0x02, 0x08, 0x00}, Step()},
      {"AJMP", {0x01, 0x40}, Step()},
      {"MOV A,#", {0x74, 0x12}, Step()},
      {"RET", {0x22}, Step()},
  };
  for (const Case& c : cases) {
    CodeImage code;
    for (size_t i = 0; i < c.bytes.size(); ++i) code.bytes[0x0100 + i] = c.bytes[i];
    EXPECT_EQ(PlanStepOver(code.data(), 0x0100, false, nullptr, List({0x0100})), c.plan) << c.name;
  }
  // The address behind a call at the top of memory wraps like the PC.
  CodeImage code;
  code.Put(0xFFFE, {0x12, 0x00});
  EXPECT_EQ(PlanStepOver(code.data(), 0xFFFE, false, nullptr, TLongIntList{}), RunSet({0x0001}));
}

// A small C function at 0100H..011FH with lines 1..6 (line 2 has no code):
//   line 1 0100  MOV A,#1        (2 bytes)
//   line 3 0102  MOV R7,#5 ; LCALL 0800   -> a call inside the line
//   line 4 0107  INC A
//   line 5 0108  NOP ... (no call)
//   line 6 0110  RET             (the last line)
struct LineModeFixture : ::testing::Test {
  CodeImage code;
  TLongIntList lines = List({0x0100, -1, 0x0102, 0x0107, 0x0108, 0x0110});
  TLongIntList program = List({0x0100, 0x0102, 0x0107, 0x0108, 0x0110, 0x0800, 0x0803});
  TStepScope scope{&lines, 0x0100, 0x011F};
  void SetUp() override {
    code.Put(0x0100, {0x74, 0x01});
    code.Put(0x0102, {0x7F, 0x05, 0x12, 0x08, 0x00});
    code.Put(0x0107, {0x04});
    code.Put(0x0110, {0x22});
  }
};

TEST_F(LineModeFixture, CallTest) {
  struct Case {
    uint16_t pc;
    bool call;
  };
  const Case cases[] = {
      {0x0102, true},                    // at the start of the line with the call
      {0x0104, true},                    // inside it, on the call itself
      {0x0100, false},                   // line 1 ends at 0102H before the call
      {0x0107, false}, {0x0110, false},  // last line: ends at the range end, no call
      {0x0120, false},                   // above every line start
  };
  for (const Case& c : cases) EXPECT_EQ(SourceLineHasCall(code.data(), lines, c.pc, 0x011F), c.call) << c.pc;
  // A call behind the range end of the last line is not seen.
  code.Put(0x0111, {0x12, 0x09, 0x00});
  EXPECT_FALSE(SourceLineHasCall(code.data(), lines, 0x0110, 0x0110));
  EXPECT_TRUE(SourceLineHasCall(code.data(), lines, 0x0110, 0x0113));
  // Broken tables never walk outside program memory.
  EXPECT_FALSE(SourceLineHasCall(code.data(), List({0xFFF0, 0x7FFFFFFF}), 0xFFF0, 0xFFFF));
  EXPECT_FALSE(SourceLineHasCall(code.data(), TLongIntList{}, 0x0100, 0x011F));
}

TEST_F(LineModeFixture, StepOverInLineMode) {
  // A line with a call: every line of the function, in line order.
  EXPECT_EQ(PlanStepOver(code.data(), 0x0102, true, &scope, program), RunSet({0x0100, 0x0102, 0x0107, 0x0108, 0x0110}));
  // Lines outside the range are left out.
  TStepScope narrow{&lines, 0x0102, 0x0108};
  EXPECT_EQ(PlanStepOver(code.data(), 0x0102, true, &narrow, program), RunSet({0x0102, 0x0107, 0x0108}));
  // The last line of the function has no call: every line address of the program.
  EXPECT_EQ(PlanStepOver(code.data(), 0x0110, true, &scope, program),
            RunSet({0x0100, 0x0102, 0x0107, 0x0108, 0x0110, 0x0800, 0x0803}));
  // No module around the PC: the program's lines as well.
  EXPECT_EQ(PlanStepOver(code.data(), 0x0104, true, nullptr, program),
            RunSet({0x0100, 0x0102, 0x0107, 0x0108, 0x0110, 0x0800, 0x0803}));
  // A call line whose function range holds no line: falls back to the program's lines.
  TStepScope empty{&lines, 0x0900, 0x0A00};
  code.Put(0x0900, {0x12, 0x08, 0x00});
  EXPECT_EQ(PlanStepOver(code.data(), 0x0102, true, &empty, program).Breakpoints, program);
  // Line mode without any line addresses: instruction level.
  EXPECT_EQ(PlanStepOver(code.data(), 0x0104, true, nullptr, TLongIntList{}), RunSet({0x0107}));
  EXPECT_EQ(PlanStepOver(code.data(), 0x0107, true, nullptr, TLongIntList{}), Step());
}

TEST(ExecutionControl, StopMovesThePcToTheNearestLineStart) {
  struct Case {
    const char* name;
    uint16_t pc;
    TLongIntList lines;
    std::optional<uint16_t> expected;
  };
  const Case cases[] = {
      {"inside a line", 0x0105, List({0x0100, 0x0104, 0x0200}), 0x0104},
      {"on a line start", 0x0104, List({0x0100, 0x0104, 0x0200}), 0x0104},
      {"order of the list does not matter", 0x0150, List({0x0200, 0x0104, 0x0100}), 0x0104},
      {"first entry wins a tie", 0x0150, List({0x0120, 0x0300, 0x0120}), 0x0120},
      {"none at or below: first entry", 0x0050, List({0x0200, 0x0100}), 0x0200},
      {"distance 65535 does not qualify", 0xFFFF, List({0x0000, 0x1000}), 0x1000},
      {"distance 65535 alone: first entry", 0xFFFF, List({0x0000}), 0x0000},
      {"empty list: PC stays", 0x0123, TLongIntList{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LineStartForStop(c.pc, c.lines), c.expected) << c.name;
}
