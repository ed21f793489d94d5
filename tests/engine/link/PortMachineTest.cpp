// Offline stepping, running and reset with the whole-machine simulator
// attached (peripheral simulation on).
#include "PortFixture.h"
#include "mcu/MachineSim.h"

namespace wb51::test {
namespace {

class PortMachineTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    GoOffline();
    machine = std::make_unique<TMachineSim>(*cpu);
    port->Machine = machine.get();
    port->ResetTarget();
  }
  std::unique_ptr<TMachineSim> machine;
};

TEST_F(PortMachineTest, ResetSetsThePortsAndClearsTheCycleCounter) {
  cpu->Code[0] = 0x00;
  port->StepTarget();
  EXPECT_EQ(machine->Cycles(), 1u);
  cpu->Sfr(sfr::P1) = 0x00;
  port->ResetTarget();
  EXPECT_EQ(machine->Cycles(), 0u);
  EXPECT_EQ(cpu->Sfr(sfr::P1), 0xFF);
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x07);
}

// A timer interrupt reaches a breakpoint on its vector during an offline run.
TEST_F(PortMachineTest, RunStopsInTheTimerInterrupt) {
  const uint8_t program[] = {0x75, 0x89, 0x02,  // MOV TMOD,#02H
                             0x75, 0x8C, 0x00,  // MOV TH0,#00H
                             0x75, 0xA8, 0x82,  // MOV IE,#82H
                             0xD2, 0x8C,        // SETB TR0
                             0x80, 0xFE};       // SJMP $
  std::copy(std::begin(program), std::end(program), cpu->Code + 0x40);
  cpu->Code[0x0B] = 0x32;  // RETI
  cpu->PC = 0x40;
  TLongIntList list;
  list.Add(0x000B);
  port->SetBreakpoints(&list);
  port->RunTarget();
  EXPECT_EQ(cpu->PC, 0x000B);
  EXPECT_FALSE(cpu->Running);
  EXPECT_EQ(machine->LevelsInService(), 1);
  EXPECT_GE(machine->Cycles(), 256u);
}

}  // namespace
}  // namespace wb51::test
