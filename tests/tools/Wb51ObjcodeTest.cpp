// wb51 info, wb51 lines, and disasm/run on HEX and OMF-51 files, driven as
// child processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/OmfWriter.h"
#include "ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using wb51::test::TOmfWriter;

// Directory holding the SDCC object prog.omf and its C sources, under the build's WB51_TEST_DATA.
const std::string SdccDir = std::string(WB51_TEST_DATA) + "/objcode/sdcc/";

using TResult = wb51::test::TToolResult;

// Fixture writing text files into the scratch directory Dir; Write returns the full path as a
// string so it can go straight into an argument list.
class Wb51ObjcodeTest : public wb51::test::TScratchDirTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Dir / name, std::ios::binary) << text;
    return (Dir / name).string();
  }
};

// Each MODULE line gives the name, the language, then the first and last code address. A module
// without code shows FFFF 0000, as prog does here and GONE does below.
TEST_F(Wb51ObjcodeTest, LinesOfSdccObject) {
  TResult r = Wb51({"lines", SdccDir + "prog.omf"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // main.c and util.c lie beside the object: the modules are C modules.
  std::vector<std::string> expected{
      "MODULE prog NONE FFFF 0000",
      "MODULE main C 0068 00B8",
      "LINE 11 0068",
      "LINE 12 006C",
      "LINE 13 00A1",
      "LINE 15 00B3",
      "LINE 16 00B6",
      "LINE 18 00B8",
      "MODULE util C 00B9 00DB",
      "LINE 5 00B9",
      "LINE 6 00C6",
      "LINE 7 00CC",
      "LINE 8 00CF",
      "LINE 10 00D7",
      "LINE 11 00DB",
      "MODULE OTHER_SDCC_STUFF NONE 0000 00FC",
  };
  EXPECT_EQ(r.Lines(), expected);
}

TEST_F(Wb51ObjcodeTest, InfoOfSdccObject) {
  TResult r = Wb51({"info", SdccDir + "prog.omf"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  auto lines = r.Lines();
  // Guards the indexed reads of the first three lines.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Omf File Name: " + SdccDir + "prog.omf");
  EXPECT_EQ(lines[1], "Omf Module Name: prog");
  EXPECT_EQ(lines[2], "The All Code Begin(0000), Code End(00FC)");
  // The function block is searched for anywhere in the output instead of comparing the whole
  // listing.
  EXPECT_NE(r.Out.find("\n  Func Name:add_scaled\n  Func Code Begin(00B9), Code End(00DB)\n"), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Attrib( 0), Region(00), Addr(0068), Type(00)  main\n"), std::string::npos);
}

TEST_F(Wb51ObjcodeTest, SourceLinesAndMissingSource) {
  Write("main.c", "void main(void)\n{\n}\n");
  TOmfWriter w;
  w.BeginModule("MAIN").SourceName("main.c").Content(0x0100, {0x80, 0xFE}).Lines({{0x0100, 2}}).EndModule();
  w.BeginModule("GONE").SourceName("gone.c").EndModule().ModuleEnd();
  w.Save((Dir / "with blanks.omf").string());
  TResult r = Wb51({"info", (Dir / "with blanks.omf").string()});
  // A missing source gives exit code 1, not the usage code 2.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("gone.c"), std::string::npos) << r.Err;
  // What was loaded before the missing file is still shown.
  EXPECT_NE(r.Out.find("    Addr(0100)<-->Line(   2)  {\n"), std::string::npos) << r.Out;
  r = Wb51({"lines", (Dir / "with blanks.omf").string()});
  EXPECT_EQ(r.ExitCode, 1);
  // MAIN's two bytes make its range 0100-0101.
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"MODULE MAIN C 0100 0101", "LINE 2 0100", "MODULE GONE C FFFF 0000"}));
  // Disassembly does not need the sources.
  r = Wb51({"disasm", (Dir / "with blanks.omf").string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"0100   80FE        SJMP  0100H"}));
}

TEST_F(Wb51ObjcodeTest, DisasmAndRunOnHexAndObject) {
  std::string hex = Write("prog.hex", ":0301000075F0A5E0\n:0201030080FE7E\n:00000001FF\n");
  TResult r = Wb51({"disasm", hex});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines(),
            (std::vector<std::string>{"0100   75F0A5      MOV   0F0H, #0A5H", "0103   80FE        SJMP  0103H"}));
  // Five steps run the MOV and then the SJMP loop. F0H is the B register, so B ends as A5H.
  r = Wb51({"run", hex, "--steps", "5"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("PC 0103\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("B A5\n"), std::string::npos) << r.Out;
  // The SDCC program counts to 4 in 'counter' (08H) and stays in its final loop.
  r = Wb51({"run", SdccDir + "prog.omf", "--steps", "3000"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("PC 00B6\n"), std::string::npos) << r.Out;
  // After the row prefix, the ninth byte, at 08H, is counter = 04H.
  EXPECT_NE(r.Out.find("IRAM 00 00 00 08 00 07 00 04 00 04 "), std::string::npos) << r.Out;
}

TEST_F(Wb51ObjcodeTest, BadFiles) {
  TResult r = Wb51({"info", Write("x.txt", "hello")});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("文件类型没有定义"), std::string::npos) << r.Err;
  r = Wb51({"lines", (Dir / "none.omf").string()});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("none.omf"), std::string::npos) << r.Err;
  r = Wb51({"disasm", (Dir / "none.hex").string()});
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_NE(r.Err.find("none.hex"), std::string::npos) << r.Err;
  // No file given is a usage error, exit code 2.
  r = Wb51({"info"});
  EXPECT_EQ(r.ExitCode, 2);
  // A binary image at the given address.
  r = Wb51({"info", Write("img.bin", std::string("\x00\x01", 2)), "--at", "0200"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("The All Code Begin(0200), Code End(0201)\n"), std::string::npos) << r.Out;
  // A corrupt object still loads what it holds.
  TOmfWriter w;
  // Raw appends bytes after the content with no EndModule, so the object ends unfinished. The byte
  // at 0010H must still be reported, with exit code 0.
  w.BeginModule("M").Content(0x0010, {0x00}).Raw({0x06, 0xFF, 0xFF, 0x00});
  w.Save((Dir / "cut.obj").string());
  r = Wb51({"lines", (Dir / "cut.obj").string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"MODULE M NONE 0010 0010"});
}

}  // namespace
