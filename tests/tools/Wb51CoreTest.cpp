// wb51 disasm and wb51 run, driven as child processes on small binary
// images written into a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TResult = wb51::test::TToolResult;

class Wb51CoreTest : public wb51::test::TScratchDirTest {
 protected:
  // Makes any missing parent directories first, so a name with a subdirectory such as "dir with
  // blanks/state prog.bin" works. The stream is a temporary, so the file is closed before the path
  // is returned and the child process reads it.
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = Dir / name;
    fs::create_directories(p.parent_path());
    // Binary mode writes every byte as given, including 0AH, which SumLoop holds as an operand.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
};

// 0000 MOV R0,#0AH / CLR A / ADD A,R0 / DJNZ R0,$-1 / SJMP $
const std::vector<uint8_t> SumLoop = {0x78, 0x0A, 0xE4, 0x28, 0xD8, 0xFD, 0x80, 0xFE};

// Each listing line holds the address, the instruction's bytes and the mnemonic. The relative
// targets are worked out from the address after the instruction: DJNZ at 0004 is two bytes long,
// so FDH (-3) from 0006 gives 0003H, and SJMP's FEH (-2) from 0008 gives 0006H.
TEST_F(Wb51CoreTest, DisasmListsEveryInstructionOfTheFile) {
  const fs::path bin = Write("sum.bin", SumLoop);
  TResult r = Wb51({"disasm", bin.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "0000   780A        MOV   R0, #0AH\n"
            "0002   E4          CLR   A\n"
            "0003   28          ADD   A, R0\n"
            "0004   D8FD        DJNZ  R0, 0003H\n"
            "0006   80FE        SJMP  0006H\n");
  EXPECT_EQ(r.Err, "");
}

// --at C000 loads the image there, so file offset 2 becomes C002H. The three argument sets spell
// the same addresses as bare hex, with 0x, 0X or a trailing H in either case, and as --opt=value,
// and all must give one listing.
TEST_F(Wb51CoreTest, DisasmRangeOptionsAndAddressForms) {
  const fs::path bin = Write("sum.bin", SumLoop);
  const std::string expected =
      "C002   E4          CLR   A\n"
      "C003   28          ADD   A, R0\n"
      "C004   D8FD        DJNZ  R0, 0C003H\n";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--at", "C000", "--from", "C002", "--to", "C004"},
           {"--at", "0xc000", "--from", "0C002H", "--to", "c004h"},
           {"--at=C000", "--from=0XC002", "--to=C005"},  // --to inside the DJNZ still lists it whole
       }) {
    // The file comes first, then the options of the current set.
    std::vector<std::string> all{"disasm", bin.string()};
    all.insert(all.end(), args.begin(), args.end());
    TResult r = Wb51(all);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // args[1] tags a failure with the set's second word, which tells the three sets apart.
    EXPECT_EQ(r.Out, expected) << args[1];
  }
}

TEST_F(Wb51CoreTest, DisasmStopsAtTheTopOfMemory) {
  // LJMP at FFFFH runs past the end: its operand bytes come from 0000H. (A
  // binary image must end below FFFFH, so the bytes come from a HEX file.)
  const std::string hex = ":02FFFE000002FF\n";
  // The HEX text is written as raw bytes, so the byte-vector Write serves for it too.
  const fs::path file = Write("top.hex", std::vector<uint8_t>(hex.begin(), hex.end()));
  // --from FFFE starts at the first loaded byte. The listing ends after FFFF rather than going on
  // from 0000H again.
  TResult r = Wb51({"disasm", file.string(), "--from", "FFFE"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The LJMP at FFFF reads its two operand bytes from 0000H and 0001H, which nothing loaded, so
  // they are zero and the target is 0000H.
  EXPECT_EQ(r.Out,
            "FFFE   00          NOP\n"
            "FFFF   020000      LJMP  0000H\n");
}

TEST_F(Wb51CoreTest, RunPrintsTheFinalState) {
  // The blank in the directory and file names checks that the path reaches the child process as
  // one argument.
  const fs::path bin = Write("dir with blanks/state prog.bin", {
                                                                   0x90, 0x01, 0x23,  // 0000 MOV DPTR,#0123H
                                                                   0x74, 0x5A,        // 0003 MOV A,#5AH
                                                                   0xF0,              // 0005 MOVX @DPTR,A
                                                                   0x75, 0x30, 0xAB,  // 0006 MOV 30H,#0ABH
                                                                   0x7F, 0x11,        // 0009 MOV R7,#11H
                                                                   0xD2, 0xD3,        // 000B SETB RS0
                                                                   0x78, 0x22,        // 000D MOV R0,#22H  (bank 1)
                                                                   0x80, 0xFE,        // 000F SJMP $
                                                               });
  // The instruction-only simulator: every SFR a plain byte, cleared at reset.
  TResult r = Wb51({"run", bin.string(), "--until", "000F", "--xdata", "0121:0125", "--no-peripherals"});
  // ASSERT rather than EXPECT, because the line-by-line comparison below means nothing if the run
  // failed.
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  // Each dump row is a prefix followed by sixteen " XX" byte fields; these are all zero.
  const std::string zeros = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  // The R line shows R0..R7 of the bank PSW selects. After SETB RS0 (PSW 08H) that is bank 1 at
  // 08H, where R0 = 22H.
  std::vector<std::string> expected = {
      "PC 000F", "A 5A", "B 00", "PSW 08", "SP 07", "DPTR 0123", "R 22 00 00 00 00 00 00 00"};
  const char* hex = "0123456789ABCDEF";
  // expected[7..22] are the IRAM rows 00 through F0.
  for (int row = 0; row < 16; ++row) expected.push_back(std::string("IRAM ") + hex[row] + "0" + zeros);
  // expected[23..30] are the SFR rows 80 through F0, since SFRs take 80H..FFH. XDATA then sits at
  // [31] and STEPS at [32].
  for (int row = 8; row < 16; ++row) expected.push_back(std::string("SFR ") + hex[row] + "0" + zeros);
  expected.push_back("XDATA 0120" + zeros);
  // Seven instructions run before the PC reaches 000F, and the SJMP there is not executed.
  expected.push_back("STEPS 7");
  // Byte 07H is R7 of bank 0 (11H), written before the bank switch. Byte 08H is R0 of bank 1
  // (22H).
  expected[7] = "IRAM 00 00 00 00 00 00 00 00 11 22 00 00 00 00 00 00 00";
  expected[7 + 3] = "IRAM 30 AB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  // In row 80: P0 stays 00 with no peripherals, SP 07 at 81H, then DPL 23 and DPH 01 at 82H/83H.
  expected[23] = "SFR 80 00 07 23 01 00 00 00 00 00 00 00 00 00 00 00 00";
  expected[23 + 5] = "SFR D0 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  expected[23 + 6] = "SFR E0 5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  // --xdata 0121:0125 is shown as its whole row 0120. The MOVX put 5AH at 0123, the fourth byte of
  // that row.
  expected[31] = "XDATA 0120 00 00 00 5A 00 00 00 00 00 00 00 00 00 00 00 00";
  EXPECT_EQ(r.Lines(), expected);
}

TEST_F(Wb51CoreTest, RunStepLimitsStartAddressAndXdataRows) {
  const fs::path bin = Write("sum.bin", SumLoop);
  struct Case {
    std::vector<std::string> Args;
    std::string Pc, A, Steps;
  };
  // SumLoop adds 10+9+...+1 = 55 = 37H into A. It reaches 0006 after 2 + 10×2 = 22 steps. With
  // --steps 3 it stops after ADD at PC 0004 with A = 0AH. With --until 0000 --steps 5 it runs MOV,
  // CLR, ADD, DJNZ, ADD, giving A = 10+9 = 13H.
  const Case cases[] = {
      {{}, "PC 0006", "A 37", "STEPS 1000000"},  // never leaves SJMP $: runs the default count
      {{"--until", "6"}, "PC 0006", "A 37", "STEPS 22"},
      {{"--steps", "3"}, "PC 0004", "A 0A", "STEPS 3"},
      {{"--steps", "0"}, "PC 0000", "A 00", "STEPS 0"},
      // Loaded at 0100H the program starts there unless --pc says otherwise.
      {{"--at", "100", "--until", "0106"}, "PC 0106", "A 37", "STEPS 22"},
      {{"--at", "100", "--pc", "0106", "--until", "0106"}, "PC 0106", "A 00", "STEPS 1"},
      // --until at the start address: at least one instruction runs first.
      {{"--until", "0000", "--steps", "5"}, "PC 0004", "A 13", "STEPS 5"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"run", bin.string(), "--no-peripherals"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    TResult r = Wb51(args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> lines = r.Lines();
    // 7 register lines, 16 IRAM rows, 8 SFR rows and STEPS. There is no XDATA row without --xdata,
    // and no CYCLES line with --no-peripherals.
    ASSERT_EQ(lines.size(), 7u + 16 + 8 + 1) << r.Out;
    EXPECT_EQ(lines[0], c.Pc) << c.Steps;
    EXPECT_EQ(lines[1], c.A) << c.Steps;
    EXPECT_EQ(lines.back(), c.Steps);
  }

  // FFE8:FFFF spans two rows, FFE0 and FFF0, and the dump must not run past FFFF.
  TResult r = Wb51({"run", bin.string(), "--steps", "0", "--xdata", "FFE8:FFFF", "--no-peripherals"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::vector<std::string> lines = r.Lines();
  ASSERT_EQ(lines.size(), 7u + 16 + 8 + 2 + 1);
  EXPECT_EQ(lines[31].substr(0, 10), "XDATA FFE0");
  EXPECT_EQ(lines[32].substr(0, 10), "XDATA FFF0");
}

// Every bad use must end with exit code 2, nothing on stdout and exactly one line, ending in a
// newline, on stderr.
TEST_F(Wb51CoreTest, BadInputGivesExitCode2AndOneLine) {
  const fs::path bin = Write("sum.bin", SumLoop);
  // 65537 bytes is one more than the 64K code space holds.
  const fs::path big = Write("big.bin", std::vector<uint8_t>(65537, 0));
  const std::string file = bin.string();
  struct Case {
    std::vector<std::string> Args;
    const char* MessagePart;
  };
  const Case cases[] = {
      {{"run", (Dir / "missing.bin").string()}, "missing.bin"},
      {{"disasm", (Dir / "missing.bin").string()}, "no such file"},
      {{"run", Dir.string()}, "directory"},
      {{"run", file, "--at", "FFFA"}, "does not fit"},
      {{"disasm", file, "--at", "FFF9"}, "does not fit"},
      {{"run", big.string()}, "does not fit"},
      {{"run", file, "--at", "10000"}, "--at"},
      {{"run", file, "--pc", "12G4"}, "--pc"},
      {{"run", file, "--until", ""}, "--until"},
      {{"run", file, "--at", "0x"}, "--at"},
      {{"run", file, "--at", "H"}, "--at"},
      {{"run", file, "--steps", "-1"}, "--steps"},
      {{"run", file, "--steps", "1.5"}, "--steps"},
      {{"run", file, "--steps", "0x10"}, "--steps"},
      {{"run", file, "--steps", "99999999999999999999999"}, "--steps"},
      {{"run", file, "--xdata", "0010:0005"}, "--xdata"},
      {{"run", file, "--xdata", "0010"}, "--xdata"},
      {{"disasm", file, "--from", "0005", "--to", "0004"}, "--from"},
      {{"disasm", file, "--frm", "0"}, "--frm"},
      {{"disasm", file, "--to"}, "needs a value"},
      {{"disasm"}, "FILE"},
      {{"run", file, file}, "FILE"},
  };
  for (const Case& c : cases) {
    TResult r = Wb51(c.Args);
    SCOPED_TRACE(c.MessagePart);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Out, "");
    ASSERT_FALSE(r.Err.empty());
    // The only newline in stderr must be its last character, so the error is exactly one line.
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    EXPECT_NE(r.Err.find(c.MessagePart), std::string::npos) << r.Err;
  }
}

TEST_F(Wb51CoreTest, EmptyFileLoadsNothing) {
  const fs::path bin = Write("empty.bin", {});
  TResult d = Wb51({"disasm", bin.string()});
  EXPECT_EQ(d.ExitCode, 0) << d.Err;
  EXPECT_EQ(d.Out, "");
  TResult r = Wb51({"run", bin.string(), "--steps", "4"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // This run keeps the peripherals, so four zero bytes are stepped as NOPs and the PC ends at
  // 0004.
  EXPECT_EQ(r.Lines().front(), "PC 0004");  // zeroed memory executes as NOPs
}

}  // namespace
