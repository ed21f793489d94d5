// wb51 build, run as a child process on sources and projects in a
// temporary directory, with shell scripts standing in for the tool chain.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "project/Option.h"
#include "project/Project.h"

namespace {

namespace fs = std::filesystem;

// The stand-in for every tool: logs its call, says something on standard
// output, copies a canned listing (PR(...)) or map, and creates the object
// or output file.
const char* const FakeTool = R"SH(#!/bin/sh
echo "$(basename "$0") $*" >> "$WB51_FAKE_DIR/calls.log"
echo "TOOL CHATTER"
prev=""
for a in "$@"; do
  case "$a" in
    "PR("*")") f=${a#PR(}; f=${f%)}; if [ -f "$WB51_FAKE_DIR/$f" ]; then cp "$WB51_FAKE_DIR/$f" "./$f"; fi ;;
    "OJ("*")") f=${a#OJ(}; f=${f%)}; : > "./$f" ;;
  esac
  if [ "$prev" = "to" ]; then
    base=${a%.*}
    if [ -f "$WB51_FAKE_DIR/$base.M51" ]; then cp "$WB51_FAKE_DIR/$base.M51" "./$base.M51"; fi
    : > "./$a"
  fi
  prev="$a"
done
)SH";

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

using TResult = wb51::test::TToolResult;

class Wb51BuildTest : public wb51::test::TScratchDirTest {
 protected:
  void SetUp() override {
    TScratchDirTest::SetUp();
    for (const char* sub : {"bin", "canned", "work"}) fs::create_directories(Dir / sub);
    for (const char* tool : {"A51.exe", "C51.exe", "L51", "OH51"}) {
      Write(Dir / "bin" / tool, FakeTool);
      ::chmod((Dir / "bin" / tool).c_str(), 0755);
    }
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string Read(const fs::path& path) { return wb51::test::ReadWholeFile(path); }

  // Runs "wb51 build ARGS" in directory cwd, with the fake tools reading
  // their canned output from Dir/canned.
  TResult Build(const fs::path& cwd, const std::vector<std::string>& args) {
    std::vector<std::string> all{"build"};
    all.insert(all.end(), args.begin(), args.end());
    return wb51::test::RunChild(WB51_EXE, all, Dir, cwd, {"WB51_FAKE_DIR=" + (Dir / "canned").string()});
  }
};

const std::string CleanMap = Crlf({"LINKER", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"});

TEST_F(Wb51BuildTest, ASingleSourceWithARelativeBinPath) {
  Write(Dir / "work" / "X.C", "void main(void) {}\n");
  Write(Dir / "canned" / "X.LST", Crlf({"C51 COMPILER V6", "*** WARNING C280 IN LINE 1 OF X.C: 'i': unreferenced"}));
  Write(Dir / "canned" / "X.M51", CleanMap);
  TResult r = Build(Dir, {"work/X.C", "--bin-path", "bin"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  const std::string source = (Dir / "work" / "X.C").string();
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                           source + " :WARNING IN (LINE 1), 'i': unreferenced",
                           "COMPILE COMPLETED,   1 WARNING(S),   0 ERROR(S)",
                           "",
                           "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)",
                       }));
  EXPECT_NE(r.Err.find("TOOL CHATTER"), std::string::npos);
  EXPECT_TRUE(fs::exists(Dir / "work" / "X.BAT"));
  EXPECT_TRUE(fs::exists(Dir / "work" / "X.OMF"));
}

TEST_F(Wb51BuildTest, AProjectWithTheSettingsOfTheCurrentDirectory) {
  // Settings with the tool directory and a library; the project's own
  // library list replaces the settings' one.
  {
    wb51::TOption option((Dir / "kpx51m.dsk").string());
    option.BinPath = (Dir / "bin").string();
    option.LibNames = {"settings.lib"};
    ASSERT_TRUE(option.Save(Dir.string()));
  }
  const fs::path prj = Dir / "work" / "P.PRJ";
  {
    wb51::TProject project;
    project.Files = {(Dir / "work" / "A.ASM").string(), (Dir / "work" / "B.C").string()};
    project.Libs = {"project.lib"};
    ASSERT_EQ(project.SaveToFile(prj.string()), 0);
  }
  const std::string prjBytes = Read(prj);
  Write(Dir / "work" / "A.ASM", "NOP\n");
  Write(Dir / "work" / "B.C", "\n");
  std::vector<std::string> listing = {"A51 MACRO ASSEMBLER  A"};
  for (int n = 1; n <= 7; ++n)
    listing.push_back("0000 00            " + std::string(n < 10 ? "    " : "   ") + std::to_string(n) + "     NOP");
  listing.push_back("*** ERROR #A9 IN 7 (A.ASM, LINE 7): SYNTAX ERROR");
  Write(Dir / "canned" / "A.LST", Crlf(listing));
  Write(Dir / "canned" / "B.LST", Crlf({"C51 COMPILER V6"}));
  Write(Dir / "canned" / "P.M51", CleanMap);

  TResult r = Build(Dir, {"work/P.PRJ"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                           (Dir / "work" / "A.ASM").string() + " :ERROR IN (LINE 7), SYNTAX ERROR",
                           "COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)",
                       }));
  const std::string calls = Read(Dir / "canned" / "calls.log");
  EXPECT_NE(calls.find("L51 A.o,B.o,project.lib to P.OMF ramsize(256)"), std::string::npos) << calls;
  EXPECT_EQ(Read(prj), prjBytes);  // the project file is left as it was
}

TEST_F(Wb51BuildTest, ArgumentErrorsAndAbandonedBuilds) {
  Write(Dir / "work" / "notes.txt", "x");
  Write(Dir / "work" / "X.C", "x");
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
  };
  const TCase cases[] = {
      {{}, 2},
      {{"work/X.C", "work/X.C"}, 2},
      {{"work/X.C", "--speed", "3"}, 2},
      {{"work/X.C", "--bin-path"}, 2},
      {{"work/missing.c"}, 2},
      {{"work"}, 2},
      {{"work/notes.txt", "--bin-path", "bin"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    TResult r = Build(Dir, c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(r.Err.empty());
  }
  EXPECT_NE(Build(Dir, {"work/notes.txt"}).Err.find("不是 ASM,C 两种类型之一"), std::string::npos);
}

}  // namespace
