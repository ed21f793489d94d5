// Execution plans carried out on the link offline: the breakpoint set a
// command chooses is what stops the simulated run.
#include <gtest/gtest.h>

#include "PortFixture.h"
#include "mcu/ExecutionControl.h"

namespace wb51::test {
namespace {

void Execute(TPort& port, const TExecPlan& plan) {
  if (plan.Kind == TExecPlan::Step) {
    port.StepTarget();
    return;
  }
  port.SetBreakpoints(&plan.Breakpoints);
  port.RunTarget();
}

class ExecutionPlanTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    GoOffline();
    // 0100: LCALL 0200   0103: SJMP 0103
    // 0200: INC A ; INC A ; RET
    const uint8_t main[] = {0x12, 0x02, 0x00, 0x80, 0xFE};
    const uint8_t sub[] = {0x04, 0x04, 0x22};
    std::copy(std::begin(main), std::end(main), cpu->Code + 0x0100);
    std::copy(std::begin(sub), std::end(sub), cpu->Code + 0x0200);
    cpu->Sfr(sfr::SP) = 0x07;
    cpu->PC = 0x0100;
  }
};

TEST_F(ExecutionPlanTest, StepOverACallRunsTheSubroutineAndStopsBehindIt) {
  Execute(*port, PlanStepOver(cpu->Code, cpu->PC, false, nullptr, TLongIntList{}));
  EXPECT_EQ(cpu->PC, 0x0103);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 2);
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x07);
  EXPECT_FALSE(cpu->Running);
}

TEST_F(ExecutionPlanTest, SingleStepEntersTheSubroutine) {
  Execute(*port, PlanStep(false, TLongIntList{}));
  EXPECT_EQ(cpu->PC, 0x0200);
}

TEST_F(ExecutionPlanTest, RunStartedOnABreakpointLeavesIt) {
  // Breakpoints on the call itself and in the subroutine: the run executes
  // the call before testing, so it stops in the subroutine.
  TLongIntList user;
  user.Add(0x0100);
  user.Add(0x0201);
  Execute(*port, PlanRun(user));
  EXPECT_EQ(cpu->PC, 0x0201);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 1);
}

TEST_F(ExecutionPlanTest, RunToCursorIgnoresUserBreakpoints) {
  TLongIntList user;
  user.Add(0x0201);
  port->SetBreakpoints(&user);
  Execute(*port, PlanRunTo(0x0103));
  EXPECT_EQ(cpu->PC, 0x0103);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 2);
}

}  // namespace
}  // namespace wb51::test
