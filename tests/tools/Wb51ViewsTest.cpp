// wb51's headless forms of the workbench's views: watched variables after
// a run, the listing file, memory saved to files and the module tree,
// driven as child processes on the SDCC fixture and small images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using TResult = wb51::test::TToolResult;

// Directory holding the SDCC object and its C sources, under the build's WB51_TEST_DATA.
const std::string SdccDir = std::string(WB51_TEST_DATA) + "/objcode/sdcc/";
const std::string SdccOmf = SdccDir + "prog.omf";

class Wb51ViewsTest : public wb51::test::TScratchDirTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Dir / name, std::ios::binary) << bytes;
    return (Dir / name).string();
  }
  // The lines after the machine state (after "STEPS n").
  static std::vector<std::string> AfterState(const TResult& r) {
    // Returns the lines after the first STEPS line, or nothing if there is none.
    std::vector<std::string> lines = r.Lines(), after;
    bool seen = false;
    for (const std::string& line : lines) {
      if (seen) after.push_back(line);
      // The test comes after the push, so the STEPS line itself is left out.
      if (line.rfind("STEPS ", 0) == 0) seen = true;
    }
    return after;
  }
};

TEST_F(Wb51ViewsTest, WatchedVariablesAtTheFinalPc) {
  // Stops in main at the end of the loop: i = 4, results[0] = 2 (SDCC's
  // int, least significant byte first), counter = 4; add_scaled's r is not
  // in scope there.
  TResult r = Wb51({"run", SdccOmf, "--until", "00B3", "--watch", "i", "--watch", "counter", "--watch", "results",
                    "--watch", "main", "--watch", "r", "--watch", "xx"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // Each line reads name, memory space, type and value, then the raw hex. Names that are not in
  // scope at the final PC, or not known at all, give "not definition".
  EXPECT_EQ(AfterState(r), (std::vector<std::string>{"i: data, Int::4, 0004H", "counter: data, Byte::4, 04H",
                                                     "results: xdata, Int::2, 0002H", "main: code, Label:0068H",
                                                     "r: not definition", "xx: not definition"}));
  // Inside add_scaled its locals are seen.
  r = Wb51({"run", SdccOmf, "--until", "00D1", "--watch", "k", "--watch", "scale"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(AfterState(r), (std::vector<std::string>{"k: data, Byte::3, 03H", "scale: data, Int::2, 0002H"}));
  // A binary image has no symbols: every name is undefined.
  const std::string bin = Write("p.bin", "\x80\xFE");
  r = Wb51({"run", bin, "--steps", "3", "--watch", "x"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(AfterState(r), std::vector<std::string>{"x: not definition"});
}

TEST_F(Wb51ViewsTest, MemorySavedAfterTheRun) {
  const std::string code = (Dir / "code file.bin").string(), xdata = (Dir / "x.bin").string();
  // Each save takes START:END:FILE with both ends inclusive. A file may be named twice with
  // different suffixes, and each save makes its own file.
  TResult r = Wb51({"run", SdccOmf, "--until", "00B3", "--save-code", "0000:FFFF:" + code, "--save-xdata",
                    "0001:0008:" + xdata, "--save-xdata", "0010:000F:" + xdata + ".empty"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // 0000 through FFFF inclusive is the whole 65536-byte code space.
  EXPECT_EQ(fs::file_size(code), 65536u);
  // XDATA 0001H through 0008H is eight bytes, each Int stored low byte first.
  EXPECT_EQ(wb51::test::ReadWholeFile(xdata), std::string("\x02\x00\x04\x00\x06\x00\x08\x00", 8));
  EXPECT_EQ(fs::file_size(xdata + ".empty"), 0u);  // end below start: an empty file
  // The program image is what was loaded.
  const std::string saved = wb51::test::ReadWholeFile(code);
  // With the address and assembly columns switched off, the listing starts with the code bytes,
  // which must match the saved image at offset 68H.
  r = Wb51({"list", SdccOmf, "--from", "0068", "--to", "0068", "--no-address", "--no-asm"});
  EXPECT_EQ(r.Out.substr(0, 4), "7E00");
  EXPECT_EQ(saved.substr(0x68, 2), std::string("\x7E\x00", 2));

  const struct {
    std::vector<std::string> Args;
    const char* Error;
  } bad[] = {
      {{"--save-code", "0000:FFFF"}, "bad value '0000:FFFF' for --save-code"},
      {{"--save-xdata", "0000:1G00:x"}, "bad value"},
      {{"--save-code", "0:1:" + (Dir / "no dir" / "x.bin").string()}, "cannot create"},
  };
  for (const auto& c : bad) {
    std::vector<std::string> args{"run", SdccOmf, "--steps", "1"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    r = Wb51(args);
    EXPECT_NE(r.ExitCode, 0) << c.Error;
    EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
  }
}

TEST_F(Wb51ViewsTest, ListingLinesAndColumns) {
  // 0000 LJMP 0100 / 0100 MOV A,#1 / 0102 LCALL 0200 / 0105 NOP
  std::string image(0x106, '\0');
  image.replace(0, 3, "\x02\x01\x00", 3);
  image.replace(0x100, 5, "\x74\x01\x12\x02\x00", 5);
  const std::string bin = Write("prog.bin", image);
  // The range takes each instruction that starts inside it, here only the LJMP at 0000.
  TResult r = Wb51({"list", bin, "--from", "0000", "--to", "0000"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"0000   020100      LJMP  0100H"});
  // 0103 lies inside the LCALL at 0102, which is still listed whole.
  r = Wb51({"list", bin, "--from", "0100", "--to", "0103", "--no-code"});
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"0100   MOV   A, #01H", "0102   LCALL 0200H"}));
  r = Wb51({"list", bin, "--from", "0100", "--to", "0100", "--no-address", "--no-code", "--no-asm"});
  // With every column off, each instruction still gives one line, which is empty.
  EXPECT_EQ(r.Out, "\n");  // no column: an empty line per instruction
  // Memory past the 106H-byte image is zero, so it lists as NOPs.
  r = Wb51({"list", bin, "--from", "FFFE", "--to", "FFFF", "--no-code"});
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"FFFE   NOP", "FFFF   NOP"}));
  // A range whose end is below its start lists nothing, with exit code 0, unlike disasm, which
  // refuses it with code 2.
  r = Wb51({"list", bin, "--from", "0105", "--to", "0100"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "");
  // Without a range: the loaded code.
  r = Wb51({"list", bin, "--no-code"});
  ASSERT_FALSE(r.Lines().empty());
  EXPECT_EQ(r.Lines().front(), "0000   LJMP  0100H");
  EXPECT_EQ(r.Lines().back(), "0105   NOP");
  // Into a file.
  const std::string out = (Dir / "out list.lst").string();
  // -o sends the listing to the file and leaves stdout empty.
  r = Wb51({"list", bin, "--from", "0100", "--to", "0100", "--no-address", "-o", out});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(wb51::test::ReadWholeFile(out), "7401        MOV   A, #01H\n");
  r = Wb51({"list", bin, "-o", (Dir / "no dir" / "x.lst").string()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("cannot write"), std::string::npos);
  // An address above FFFF is a usage error, code 2, unlike a file that cannot be written, which
  // gives code 1.
  r = Wb51({"list", bin, "--from", "10000"});
  EXPECT_EQ(r.ExitCode, 2);
}

TEST_F(Wb51ViewsTest, ModuleTreeOfTheSdccProgram) {
  TResult r = Wb51({"modules", SdccOmf});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::vector<std::string> lines = r.Lines();
  // Gives the index of the line, or lines.size() when it is absent.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  const std::string expected[] = {"module main  code 0068-00B8  C  " + SdccDir + "main.c",
                                  "  symbol counter  data 0008  Byte",
                                  "  symbol results  xdata 0001  Int",
                                  "  function main  code 0068-00B8",
                                  "    symbol i  data 0006  Int",
                                  "module util  code 00B9-00DB  C  " + SdccDir + "util.c",
                                  "  function add_scaled  code 00B9-00DB",
                                  "    symbol t  data 0005  Byte",
                                  "module OTHER_SDCC_STUFF  code 0000-00FC"};
  // The expected lines must all appear in this order, though other lines may lie between them.
  long previous = -1;
  for (const std::string& line : expected) {
    const long index = at(line);
    ASSERT_LT(index, static_cast<long>(lines.size())) << line;
    EXPECT_GT(index, previous) << line;
    previous = index;
  }
  EXPECT_EQ(lines.front(), "module prog  no code");
  r = Wb51({"modules", (Dir / "missing.omf").string()});
  EXPECT_EQ(r.ExitCode, 1);
}

}  // namespace
