// A51, L51 and OH51 as the batch file runs them: their command lines,
// exit codes, output files, stale outputs and file names whose letter case
// differs from the files on disk.
#include "ChildProcess.h"
#include "ToolchainSupport.h"
#include "omf51/FileLookup.h"

namespace wb51::test {
namespace {

class ToolProgramsTest : public TScratchDirTest {
 protected:
  TToolResult Tool(const std::string& tool, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) {
    return RunChild(ToolPath(tool), args, Dir, Dir, env);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(Dir / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) { return ReadWholeFile(Dir / name); }
  bool Exists(const std::string& name) { return fs::exists(Dir / name); }
};

TEST_F(ToolProgramsTest, AssemblerOutputsAndExitCodes) {
  Write("GOOD.ASM", "\tORG 0\n\tSJMP $\n\tEND\n");
  TToolResult r = Tool("A51", {"GOOD.ASM", "DB", "SB", "XR", "RB(0)", "PR(GOOD.LST)", "OJ(GOOD.o)"});
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_TRUE(Exists("GOOD.o"));
  EXPECT_EQ(Read("GOOD.LST").rfind("A51 MACRO ASSEMBLER", 0), 0u);

  // Errors: exit code 1, the listing says why, and no object file is left,
  // not even the one of an earlier run.
  Write("GOOD.ASM", "\tORG 0\n\tSJMP NOWHERE\n\tEND\n");
  r = Tool("A51", {"GOOD.ASM", "DB", "PR(GOOD.LST)", "OJ(GOOD.o)"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_FALSE(Exists("GOOD.o"));
  EXPECT_NE(Read("GOOD.LST").find("*** ERROR #A5 IN LINE 2: UNDEFINED SYMBOL: NOWHERE"), std::string::npos);
  EXPECT_NE(r.Out.find("UNDEFINED SYMBOL: NOWHERE"), std::string::npos);

  // A source that cannot be read: exit code 2 and a listing with the error.
  r = Tool("A51", {"MISSING.ASM", "PR(MISSING.LST)", "OJ(MISSING.o)"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(Read("MISSING.LST").find("CANNOT OPEN SOURCE FILE: MISSING.ASM"), std::string::npos);

  // Unknown options are ignored with a warning; NOPR and the default names.
  Write("OPT.ASM", "\tNOP\n\tEND\n");
  r = Tool("A51", {"OPT.ASM", "FOO(3)", "NOPR"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("OPTION IGNORED: FOO(3)"), std::string::npos);
  EXPECT_FALSE(Exists("OPT.LST"));
  EXPECT_TRUE(Exists("OPT.o"));
}

// Windows sources: the file names in the command line, in $INCLUDE and on
// the L51 line may differ in case from the files on disk.
TEST_F(ToolProgramsTest, FileNamesIgnoreLetterCase) {
  fs::create_directories(Dir / "INC");
  Write("INC/MYREGS.INC", "LED\tBIT P1.1\n");
  Write("LAB.ASM", "$INCLUDE(myregs.inc)\n\tORG 0\n\tCPL LED\n\tEND\n");
  TToolResult r = Tool("A51", {"lab.asm", "DB", "PR(LAB.LST)", "OJ(LAB.o)"}, {"C51INC=" + (Dir / "INC").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  r = Tool("L51", {"lab.O", "TO", "LAB.OMF", "RAMSIZE(256)"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_TRUE(Exists("LAB.OMF"));
  EXPECT_TRUE(Exists("LAB.M51"));
  r = Tool("OH51", {"LAB.omf"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Read("LAB.HEX"), ":02000000B291BB\r\n:00000001FF\r\n");
}

TEST_F(ToolProgramsTest, LinkerFailuresLeaveNoOutput) {
  Write("A.ASM", "\tEXTRN CODE(B)\n\tCSEG AT 0\n\tLJMP B\n\tEND\n");
  ASSERT_EQ(Tool("A51", {"A.ASM", "OJ(A.o)"}).ExitCode, 0);
  Write("X.OMF", "stale");
  // A missing input.
  TToolResult r = Tool("L51", {"A.o,B.o", "to", "X.OMF", "ramsize(256)"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_FALSE(Exists("X.OMF"));
  EXPECT_NE(Read("X.M51").find("*** ERROR L102: CANNOT OPEN FILE B.o"), std::string::npos);
  EXPECT_NE(Read("X.M51").find("LINK/LOCATE RUN COMPLETE.  1 ERROR(S)"), std::string::npos);
  // An unresolved external.
  r = Tool("L51", {"A.o", "to", "X.OMF"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_FALSE(Exists("X.OMF"));
  EXPECT_NE(Read("X.M51").find("UNRESOLVED EXTERNAL SYMBOL B IN MODULE A"), std::string::npos);
  // A file that is no object module.
  Write("JUNK.o", std::string("\x02\xFF\x7F junk", 8));
  r = Tool("L51", {"JUNK.o", "to", "X.OMF"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(Read("X.M51").find("BAD OBJECT FILE JUNK.o"), std::string::npos);
  // OH51 on a missing or damaged file.
  EXPECT_EQ(Tool("OH51", {"X.omf"}).ExitCode, 1);
  EXPECT_EQ(Tool("OH51", {"JUNK.o"}).ExitCode, 1);
}

// Libraries are object modules back to back; a module's library request is
// found through C51LIB.
TEST_F(ToolProgramsTest, LibrariesAndLibraryRequests) {
  Write("F1.ASM", "\tPUBLIC F1\nP\tSEGMENT CODE\n\tRSEG P\nF1:\tMOV A,#1\n\tRET\n\tEND\n");
  Write("F2.ASM", "\tPUBLIC F2\nP\tSEGMENT CODE\n\tRSEG P\nF2:\tMOV A,#2\n\tRET\n\tEND\n");
  ASSERT_EQ(Tool("A51", {"F1.ASM"}).ExitCode, 0);
  ASSERT_EQ(Tool("A51", {"F2.ASM"}).ExitCode, 0);
  fs::create_directories(Dir / "LIBDIR");
  Write("LIBDIR/MYLIB.LIB", Read("F1.o") + Read("F2.o"));

  Write("M.ASM", "\tEXTRN CODE(F2)\n\tCSEG AT 0\n\tLCALL F2\n\tSJMP $\n\tEND\n");
  ASSERT_EQ(Tool("A51", {"M.ASM", "DB"}).ExitCode, 0);
  TToolResult r = Tool("L51", {"M.o,LIBDIR/mylib.lib", "TO", "M.OMF"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(Read("M.M51").find("LIBDIR/mylib.lib (F2)"), std::string::npos) << Read("M.M51");
  EXPECT_EQ(Read("M.M51").find("(F1)"), std::string::npos);
  // A library entry naming a folder of another machine: found by its name in C51LIB.
  r = Tool("L51", {"M.o,C:\\TOOLS\\LIB\\MYLIB.LIB", "TO", "M.OMF"}, {"C51LIB=" + (Dir / "LIBDIR").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Out;

  // The same module asking for the library itself.
  std::optional<std::string> bytes = omf51::ReadFile(Dir / "M.o");
  ASSERT_TRUE(bytes);
  omf51::TObjectFile file = omf51::ReadObjectFile(*bytes);
  file.Modules[0].LibraryRequests.push_back("MYLIB.LIB");
  Write("M.o", omf51::WriteObjectModule(file.Modules[0]));
  r = Tool("L51", {"M.o", "TO", "M.OMF"}, {"C51LIB=" + (Dir / "LIBDIR").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(Read("M.M51").find("MYLIB.LIB (F2)"), std::string::npos) << Read("M.M51");
}

}  // namespace
}  // namespace wb51::test
