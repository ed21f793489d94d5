// The lab programs of examples/: built with the bundled A51, L51 and OH51,
// then run offline on the whole-machine simulator to results counted by
// hand (11.0592 MHz, 12 clocks per machine cycle).
#include <gtest/gtest.h>

#include <bitset>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "mcu/MachineSim.h"

namespace {

namespace fs = std::filesystem;
using TResult = wb51::test::TToolResult;
using namespace wb51;

class ExamplesTest : public wb51::test::TScratchDirTest {
 protected:
  // Assembles, links and converts examples/<folder>/<name>.ASM in the
  // scratch directory; returns the HEX file, empty when a tool is missing.
  fs::path Build(const std::string& folder, const std::string& name) {
    const fs::path tools = fs::path(WB51_BINARY_DIR) / "toolchain51";
    if (!fs::exists(tools / "A51") || !fs::exists(tools / "L51") || !fs::exists(tools / "OH51")) return {};
    fs::copy_file(fs::path(WB51_SOURCE_DIR) / "examples" / folder / (name + ".ASM"), Dir / (name + ".ASM"));
    const TResult a = wb51::test::RunChild((tools / "A51").string(), {name + ".ASM"}, Dir, Dir);
    EXPECT_EQ(a.ExitCode, 0) << a.Out << a.Err;
    const TResult l = wb51::test::RunChild((tools / "L51").string(), {name + ".o", "TO", name + ".OMF"}, Dir, Dir);
    EXPECT_EQ(l.ExitCode, 0) << l.Out << l.Err;
    const TResult h = wb51::test::RunChild((tools / "OH51").string(), {name + ".OMF"}, Dir, Dir);
    EXPECT_EQ(h.ExitCode, 0) << h.Out << h.Err;
    return Dir / (name + ".HEX");
  }

  static std::string Line(const TResult& r, const std::string& head) {
    for (const std::string& line : r.Lines())
      if (line.rfind(head + " ", 0) == 0) return line;
    return "";
  }
};

// Intel HEX into program memory.
void LoadHex(const fs::path& path, TCPU& cpu) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 11 || line[0] != ':') continue;
    auto byte = [&](size_t at) { return static_cast<uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)); };
    const unsigned n = byte(1), address = byte(3) << 8 | byte(5);
    if (byte(7) != 0) continue;
    for (unsigned k = 0; k < n && 11 + 2 * k <= line.size(); ++k) cpu.Code[(address + k) & 0xFFFF] = byte(9 + 2 * k);
  }
}

// Timer 0 is started by SETB TR0 at the end of cycle 13 and counts 46080
// cycles from 4C00H: the overflow falls in cycle 46093, the last cycle of
// an SJMP, so one more SJMP runs; the call to 000BH takes cycles 46096 and
// 46097. Instructions: the nine of the start and 23041 SJMPs.
TEST_F(ExamplesTest, LedBlinkByTimerInterrupt) {
  const fs::path hex = Build("led_blink", "BLINK");
  if (hex.empty()) GTEST_SKIP() << "the bundled tool chain is not built";
  TResult r = Wb51({"run", hex.string(), "--until", "000B"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines()[0], "PC 000B");
  EXPECT_EQ(Line(r, "CYCLES"), "CYCLES 46098");
  EXPECT_EQ(Line(r, "STEPS"), "STEPS 23050");

  // Two million cycles hold 43 interrupts of 46090 cycles (the handler
  // reloads ten cycles after the overflow): four toggles of P1.0, which is
  // therefore high again.
  r = Wb51({"run", hex.string(), "--steps", "1000000"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Line(r, "IRAM 30").substr(0, 10), "IRAM 30 04");
  EXPECT_EQ(Line(r, "SFR 90").substr(0, 9), "SFR 90 FF");
  r = Wb51({"run", hex.string(), "--steps", "1250000"});
  EXPECT_EQ(Line(r, "IRAM 30").substr(0, 10), "IRAM 30 05");
  EXPECT_EQ(Line(r, "SFR 90").substr(0, 9), "SFR 90 FE");
}

// 9600 baud with SMOD 0: timer 1 overflows every 3 cycles from cycle 15,
// the baud clock ticks on every second overflow (cycle 12 + 6k), a bit is
// 16 ticks (96 cycles). The first byte starts at the rollover of tick 16
// and sets TI at tick 160 (cycle 972); each later byte waits for the next
// rollover after its write: one byte every 960 cycles, the 14th sets TI in
// cycle 13452. The JNB polling ends two cycles later; five instructions
// (11 cycles) reach DONE: cycle 13464 after 6754 instructions.
TEST_F(ExamplesTest, UartHello) {
  const fs::path hex = Build("uart_hello", "HELLO");
  if (hex.empty()) GTEST_SKIP() << "the bundled tool chain is not built";
  const fs::path out = Dir / "terminal.txt";
  TResult r = Wb51({"run", hex.string(), "--until", "0052", "--uart-out", out.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines()[0], "PC 0052");
  EXPECT_EQ(Line(r, "CYCLES"), "CYCLES 13464");
  EXPECT_EQ(Line(r, "STEPS"), "STEPS 6754");
  EXPECT_EQ(wb51::test::ReadWholeFile(out), "Hello, 8051!\r\n");
}

// A key on P3.2 pressed five times: each press enters the handler once.
// Pressed at an instruction boundary B of the SJMP loop, the pin is
// sampled in cycle B, the request is polled in the SJMP's second cycle and
// the call ends at B + 4.
TEST_F(ExamplesTest, KeyInterruptCounter) {
  const fs::path hex = Build("key_counter", "KEYCNT");
  if (hex.empty()) GTEST_SKIP() << "the bundled tool chain is not built";
  auto cpu = std::make_unique<TCPU>();
  LoadHex(hex, *cpu);
  TMachineSim sim(*cpu);
  sim.Reset();
  cpu->PC = 0;
  sim.Run(100);
  EXPECT_EQ(cpu->IRam[0x30], 0);
  std::bitset<65536> vector;
  vector.set(0x0003);
  for (int press = 1; press <= 5; ++press) {
    const uint64_t pressed = sim.Cycles();
    sim.SetPortInput(3, 0xFB);  // key down
    EXPECT_EQ(sim.Run(10, &vector), 1u);
    EXPECT_EQ(sim.Cycles(), pressed + 4);
    sim.Run(50);                // held: no second entry on the same press
    sim.SetPortInput(3, 0xFF);  // key up
    sim.Run(50);
    EXPECT_EQ(cpu->IRam[0x30], press);
  }
  EXPECT_EQ(sim.PortPins(1), 0xFA) << "five, shown inverted on the LEDs";
}

}  // namespace
