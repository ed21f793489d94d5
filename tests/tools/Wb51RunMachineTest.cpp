// wb51 run with the whole-machine simulator (the default): the cycle
// count, --until with interrupts and timers, the serial port through
// --uart-in and --uart-out, and the option errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TResult = wb51::test::TToolResult;

class Wb51RunMachineTest : public wb51::test::TScratchDirTest {
 protected:
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = Dir / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  static std::string Line(const TResult& r, const std::string& head) {
    for (const std::string& line : r.Lines())
      if (line.rfind(head + " ", 0) == 0) return line;
    return "";
  }
};

// Timer 0 from F0H: started by SETB TR0 in cycle 6, it counts in cycles
// 7..22 and overflows in cycle 22. JNB TF0 tests its bit in its second
// cycle, so the one starting in cycle 21 falls through, at cycle 23.
const std::vector<uint8_t> TimerPoll = {
    0x75, 0x89, 0x01,  // 0000 MOV TMOD,#01H
    0x75, 0x8C, 0xFF,  // 0003 MOV TH0,#0FFH
    0x75, 0x8A, 0xF0,  // 0006 MOV TL0,#0F0H
    0xD2, 0x8C,        // 0009 SETB TR0
    0x30, 0x8D, 0xFD,  // 000B JNB TF0,$
    0x80, 0xFE,        // 000E SJMP $
};

TEST_F(Wb51RunMachineTest, CyclesAndUntilWithATimer) {
  const fs::path bin = Write("timer.bin", TimerPoll);
  TResult r = Wb51({"run", bin.string(), "--until", "000E"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::vector<std::string> lines = r.Lines();
  ASSERT_EQ(lines.size(), 7u + 16 + 8 + 2);
  EXPECT_EQ(lines[0], "PC 000E");
  EXPECT_EQ(lines[lines.size() - 2], "CYCLES 23");
  EXPECT_EQ(lines.back(), "STEPS 12");
  // P0 FFH after reset; TCON with TF0 and TR0; timer 0 wrapped to 0000H.
  EXPECT_EQ(Line(r, "SFR 80"), "SFR 80 FF 07 00 00 00 00 00 00 30 01 00 00 00 00 00 00");
}

// The interrupt's call lands on --until: the run stops at the vector.
TEST_F(Wb51RunMachineTest, UntilStopsAtAnInterruptVector) {
  std::vector<uint8_t> code(0x40, 0x00);
  code[0x0B] = 0x32;  // RETI
  const uint8_t main[] = {0x75, 0x89, 0x02, 0x75, 0xA8, 0x82, 0xD2, 0x8C, 0x80, 0xFE};
  code.insert(code.end(), std::begin(main), std::end(main));
  const fs::path bin = Write("irq.bin", code);
  TResult r = Wb51({"run", bin.string(), "--pc", "0040", "--until", "000B"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines()[0], "PC 000B");
  EXPECT_EQ(r.Lines()[4], "SP 09");
}

// An echo program at 9600 baud: what comes in on --uart-in goes out on --uart-out.
TEST_F(Wb51RunMachineTest, UartInAndOut) {
  const fs::path bin = Write("echo.bin", {
                                             0x75, 0x89, 0x20,  // MOV TMOD,#20H
                                             0x75, 0x8D, 0xFD,  // MOV TH1,#0FDH
                                             0x75, 0x8B, 0xFD,  // MOV TL1,#0FDH
                                             0x75, 0x98, 0x50,  // MOV SCON,#50H
                                             0xD2, 0x8E,        // SETB TR1
                                             0x30, 0x98, 0xFD,  // 000E JNB RI,$
                                             0xC2, 0x98,        // CLR RI
                                             0xE5, 0x99,        // MOV A,SBUF
                                             0xF5, 0x99,        // MOV SBUF,A
                                             0x30, 0x99, 0xFD,  // JNB TI,$
                                             0xC2, 0x99,        // CLR TI
                                             0x80, 0xEE,        // SJMP 000EH
                                         });
  const fs::path in = Write("in dir.txt", {'H', 'e', 'l', 'l', 'o', '\n'});
  const fs::path out = Dir / "out put.txt";
  TResult r = Wb51({"run", bin.string(), "--steps", "60000", "--uart-in", in.string(), "--uart-out", out.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::ifstream sent(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sent), {}), "Hello\n");
  EXPECT_NE(Line(r, "CYCLES"), "");
}

// --no-peripherals is the instruction-only simulator: no cycle count, the
// timer registers stay plain bytes.
TEST_F(Wb51RunMachineTest, NoPeripherals) {
  const fs::path bin = Write("timer.bin", TimerPoll);
  TResult r = Wb51({"run", bin.string(), "--steps", "50", "--no-peripherals"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Line(r, "CYCLES"), "");
  EXPECT_EQ(r.Lines()[0], "PC 000B");
  EXPECT_EQ(Line(r, "SFR 80"), "SFR 80 00 07 00 00 00 00 00 00 10 01 F0 00 FF 00 00 00");
}

TEST_F(Wb51RunMachineTest, OptionErrors) {
  const std::string bin = Write("timer.bin", TimerPoll).string();
  struct Case {
    std::vector<std::string> Args;
    const char* MessagePart;
  };
  const Case cases[] = {
      {{"run", bin, "--peripherals", "--no-peripherals"}, "exclude"},
      {{"run", bin, "--no-peripherals", "--uart-out", (Dir / "o").string()}, "need the peripherals"},
      {{"run", bin, "--uart-in", (Dir / "missing").string()}, "missing"},
      {{"run", bin, "--peripherals=1"}, "takes no value"},
      {{"run", bin, "--uart-out", Dir.string()}, "cannot write"},
  };
  for (const Case& c : cases) {
    TResult r = Wb51(c.Args);
    SCOPED_TRACE(c.MessagePart);
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_NE(r.Err.find(c.MessagePart), std::string::npos) << r.Err;
  }
}

}  // namespace
