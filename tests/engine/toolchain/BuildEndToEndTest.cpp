// Whole builds on this system: the driver writes the batch file, the batch
// interpreter starts fake tools (shell scripts standing in for the
// assembler, compiler, linker and converter, which copy canned listings and
// maps), and the parser reads what they left.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "BuildTestSupport.h"
#include "project/Option.h"
#include "project/Project.h"
#include "support/FakeBuildTools.h"
#include "toolchain/BatchRunner.h"
#include "toolchain/BuildDriver.h"
#include "toolchain/BuildMessageList.h"

using namespace wb51;
using namespace wb51::test;

namespace {

// A linker map whose summary line reports no warnings and no errors.
const std::string CleanMap = Crlf({"LINKER V1", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"});

// Creates bin, canned and work directories and installs executable fake tools in bin. The scripts
// find their canned listings and maps through the environment variable, and the destructor removes
// that variable after each test. IncPath contains a blank so the tools' arguments can be checked
// for it.
class BuildEndToEndTest : public ::testing::Test, protected TBuildParts {
 protected:
  BuildEndToEndTest() {
    for (const char* sub : {"bin", "canned", "work"}) std::filesystem::create_directory(Dir.File(sub));
    // The assembler and compiler carry the Windows suffix, the others do not.
    Tool("A51.exe", FakeCompilerScript);
    Tool("C51.exe", FakeCompilerScript);
    Tool("L51", FakeLinkerScript);
    Tool("OH51", FakeConverterScript);
    ::setenv("WB51_FAKE_DIR", Dir.File("canned").c_str(), 1);
    Option.BinPath = Dir.File("bin");
    Option.IncPath = "/inc dir";
    Option.LibPath = "/lib";
  }
  ~BuildEndToEndTest() override { ::unsetenv("WB51_FAKE_DIR"); }

  // Mode 0755 lets the batch interpreter execute the script.
  void Tool(const std::string& name, const char* script) {
    const std::string path = Dir.File("bin/" + name);
    WriteBytes(path, script);
    ::chmod(path.c_str(), 0755);
  }
  void Canned(const std::string& name, const std::string& bytes) { WriteBytes(Dir.File("canned/" + name), bytes); }
  // Writes a stub source into work and returns its full path.
  std::string Source(const std::string& name) {
    WriteBytes(Dir.File("work/" + name), "; source\r\n");
    return Dir.File("work/" + name);
  }
  // Reads the log the fake tools append to in the canned directory, one record per invocation.
  std::string Calls() { return ReadBytes(Dir.File("canned/calls.log")); }

  // Uses the real batch runner. It is declared before Driver so *Runner is valid when the driver
  // binds it.
  std::unique_ptr<IBatchRunner> Runner = MakeBatchRunner();
  TBuildDriver Driver{Option, Project, Host, Messages, *Runner};
};

TEST_F(BuildEndToEndTest, AnAssemblerErrorAfterSourceLine7) {
  std::vector<std::string> listing = {"A51 MACRO ASSEMBLER  T", ""};
  for (int n = 1; n <= 7; ++n) {
    char buffer[64];
    // Right-aligns the source line number in five columns, as the listing format lays it out.
    std::snprintf(buffer, sizeof buffer, "0000 00            %5d     NOP", n);
    listing.push_back(buffer);
  }
  listing.push_back("*** ERROR #A45 IN 7 (T.ASM, LINE 7): UNDEFINED SYMBOL (PASS-2)");
  Canned("T.LST", Crlf(listing));
  Canned("T.M51", CleanMap);  // must not be read
  const std::string source = Source("T.ASM");
  ASSERT_TRUE(Driver.CompileLink(source));
  EXPECT_EQ(Messages.Lines, (std::vector<std::string>{
                                source + " :ERROR IN (LINE 7), UNDEFINED SYMBOL (PASS-2)",
                                "COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)",
                            }));
  EXPECT_FALSE(Driver.BuildOK);
  EXPECT_EQ(Messages.Caption, source + " : 编译结果");
  EXPECT_NE(Calls().find("A51.exe " + source + " DB SB XR RB(0) PR(T.LST) OJ(T.o) INC=/inc dir LIB=/lib"),
            std::string::npos)
      << Calls();
}

// Each row chooses whether a canned listing and map exist, and what they say. It then checks the
// counts, BuildOK, the number of host messages, and the last lines of the message list. For
// example, "missing listing" counts one error, shows one host message and has no link section.
TEST_F(BuildEndToEndTest, OutcomesOfASingleCompilerBuild) {
  struct TCase {
    const char* Name;
    std::optional<std::string> Listing, Map;
    int Warnings, Errors;
    std::vector<std::string> Tail;  // the list after the diagnostics
    bool Ok;
    size_t HostMessages;
  };
  const std::string warnings = Crlf({"C51 COMPILER V6.0", "*** WARNING C280 IN LINE 4 OF X.C: 'a': unreferenced",
                                     "*** WARNING C280 IN LINE 9 OF X.C: 'b': unreferenced"});
  const std::string clean = Crlf({"C51 COMPILER V6.0", "C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)"});
  const std::string tenErrors = Crlf({"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  10 ERROR(S)"});
  const TCase cases[] = {
      {"warnings",
       warnings,
       CleanMap,
       2,
       0,
       {"COMPILE COMPLETED,   2 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"},
       true,
       0},
      {"missing listing", std::nullopt, CleanMap, 0, 1, {"COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)"}, false, 1},
      {"missing map",
       clean,
       std::nullopt,
       0,
       0,
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  1 ERROR"},
       false,
       0},
      {"map with 10 errors",
       clean,
       tenErrors,
       0,
       0,
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  10 ERROR(S)"},
       false,
       0},
      {"listing naming neither tool",
       Crlf({"SOMETHING ELSE", "*** ERROR IN LINE 1 OF X.C: x"}),
       CleanMap,
       0,
       0,
       {"COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)", "", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"},
       true,
       0},
  };
  const std::string source = Source("X.C");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both the canned copies and the work copies are removed, so a file from an earlier row cannot
    // stand in for this row's.
    for (const char* f : {"canned/X.LST", "canned/X.M51", "work/X.M51", "work/X.LST"})
      std::filesystem::remove(Dir.File(f));
    if (c.Listing) Canned("X.LST", *c.Listing);
    if (c.Map) Canned("X.M51", *c.Map);
    // Host messages pile up across builds, so they are cleared before each row.
    Host.Messages.clear();
    ASSERT_TRUE(Driver.CompileLink(source));
    EXPECT_EQ(Driver.Warnings, c.Warnings);
    EXPECT_EQ(Driver.Errors, c.Errors);
    EXPECT_EQ(Driver.BuildOK, c.Ok);
    EXPECT_EQ(Host.Messages.size(), c.HostMessages);
    ASSERT_GE(Messages.Lines.size(), c.Tail.size());
    EXPECT_EQ(std::vector<std::string>(Messages.Lines.end() - static_cast<long>(c.Tail.size()), Messages.Lines.end()),
              c.Tail);
    // Besides the tail, the list holds one line per warning: 3 tail lines plus 2 warnings gives 5
    // for the "warnings" row.
    EXPECT_EQ(Messages.Lines.size(), c.Tail.size() + static_cast<size_t>(c.Warnings));
  }
}

// The call log must show the assembler, compiler, linker and converter in that order. The objects,
// program and batch must land in work beside the project file.
TEST_F(BuildEndToEndTest, AProjectRunsEveryToolInOrderInItsDirectory) {
  Project.FileName = Dir.File("work/P.PRJ");
  Project.Files = {Source("A.ASM"), Source("B.C")};
  Canned("A.LST", Crlf({"A51 MACRO ASSEMBLER  A"}));
  Canned("B.LST", Crlf({"C51 COMPILER V6.0"}));
  Canned("P.M51", CleanMap);
  ASSERT_TRUE(Driver.CompileLink(""));
  EXPECT_TRUE(Driver.BuildOK);
  const std::string calls = Calls();
  const size_t a = calls.find("A51.exe "), c = calls.find("C51.exe "), l = calls.find("L51 A.o,B.o to P.OMF"),
               h = calls.find("OH51 P.omf");
  ASSERT_NE(h, std::string::npos) << calls;
  EXPECT_LT(a, c);
  EXPECT_LT(c, l);
  EXPECT_LT(l, h);
  for (const char* f : {"work/A.o", "work/B.o", "work/P.OMF", "work/P.BAT"}) EXPECT_TRUE(Exists(Dir.File(f))) << f;
  // The linker left P.OMF in upper case, so OutputFile returns that spelling.
  EXPECT_EQ(Driver.OutputFile(), Dir.File("work/P.OMF"));
}

TEST_F(BuildEndToEndTest, AFailedLinkIsNoSuccessEvenWithTheResultsOfAnEarlierBuildOnDisk) {
  Canned("X.LST", Crlf({"C51 COMPILER V6.0"}));
  const std::string source = Source("X.C");
  // An earlier, good build left its map and program...
  WriteBytes(Dir.File("work/X.M51"), CleanMap);
  WriteBytes(Dir.File("work/X.OMF"), "old program");
  // ...and now the linker fails without writing anything.
  Tool("L51", "#!/bin/sh\nexit 2\n");
  ASSERT_TRUE(Driver.CompileLink(source));
  EXPECT_FALSE(Driver.BuildOK);
  EXPECT_FALSE(Exists(Dir.File("work/X.M51")));
  EXPECT_FALSE(Exists(Dir.File("work/X.OMF")));
  EXPECT_EQ(Messages.Lines, (std::vector<std::string>{
                                "COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)",
                                "",
                                "LINK/LOCATE RUN COMPLETE.  1 ERROR",
                                "程序运行失败（退出码 2）：" + Dir.File("bin/L51"),
                            }));
}

// Without C51.exe, the problem names the missing path as the last message line. BuildOK is false
// even though the canned map is clean, and the host receives one message.
TEST_F(BuildEndToEndTest, AMissingToolIsShownInTheMessages) {
  std::filesystem::remove(Dir.File("bin/C51.exe"));
  Canned("X.M51", CleanMap);
  const std::string source = Source("X.C");
  ASSERT_TRUE(Driver.CompileLink(source));
  EXPECT_FALSE(Driver.BuildOK);
  EXPECT_EQ(Driver.Problems, std::vector<std::string>{"找不到程序：" + Dir.File("bin/C51.exe")});
  EXPECT_EQ(Messages.Lines.back(), Driver.Problems.back());
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"程序中包含文件未找到，产生错误"});
}

}  // namespace
