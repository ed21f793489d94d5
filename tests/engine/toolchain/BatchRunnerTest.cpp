#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "BuildTestSupport.h"
#include "toolchain/BatchRunner.h"

using namespace wb51;
using namespace wb51::test;

namespace {

void MakeScript(const std::string& path, const std::string& body) {
  WriteBytes(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

class TRecordingRunner : public IProcessRunner {
 public:
  struct TCall {
    std::string Program;
    std::vector<std::string> Argv;
    std::vector<std::string> Env;
  };
  std::vector<TCall> Calls;
  int Run(const std::string& program, const std::vector<std::string>& argv,
          const std::vector<std::string>& env) override {
    Calls.push_back({program, argv, env});
    return 0;
  }
  static std::string Get(const std::vector<std::string>& env, const std::string& name) {
    for (const std::string& e : env)
      if (e.rfind(name + "=", 0) == 0) return e.substr(name.size() + 1);
    return "<unset>";
  }
};

TEST(BatchInterpreter, SplitsWordsWithQuotes) {
  struct TCase {
    const char* Line;
    std::vector<std::string> Words;
  };
  const TCase cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"/my tools/A51.exe\" \"/w/my file.asm\" DB", {"/my tools/A51.exe", "/w/my file.asm", "DB"}},
      {"L51.exe \"a b.o,c.o\" to \"x y.OMF\"", {"L51.exe", "a b.o,c.o", "to", "x y.OMF"}},
      {"\t x\t", {"x"}},
      {"\"\" a", {"", "a"}},
      {"", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(TBatchInterpreter::SplitWords(c.Line), c.Words) << c.Line;
}

TEST(BatchInterpreter, FindsToolsWithOrWithoutTheExeSuffix) {
  TTempDir dir;
  MakeScript(dir.File("A51"), "exit 0\n");
  MakeScript(dir.File("C51.exe"), "exit 0\n");
  WriteBytes(dir.File("L51"), "not executable");
  EXPECT_EQ(TBatchInterpreter::ResolveProgram(dir.File("A51.exe"), ""), dir.File("A51"));
  EXPECT_EQ(TBatchInterpreter::ResolveProgram(dir.File("C51.exe"), ""), dir.File("C51.exe"));
  EXPECT_EQ(TBatchInterpreter::ResolveProgram(dir.File("L51.exe"), ""), "");
  EXPECT_EQ(TBatchInterpreter::ResolveProgram(dir.File("OH51.exe"), ""), "");
  EXPECT_EQ(TBatchInterpreter::ResolveProgram("A51.exe", "/nonexistent:" + dir.Path), dir.File("A51"));
  EXPECT_EQ(TBatchInterpreter::ResolveProgram("sh", "/nonexistent"), "");
}

TEST(BatchInterpreter, RunsWhatTheDriverWrites) {
  TTempDir dir;
  MakeScript(dir.File("A51"), "exit 0\n");
  MakeScript(dir.File("L51"), "exit 0\n");
  const std::string batch = dir.File("P.BAT");
  WriteBytes(batch, "SET PATH=" + dir.Path +
                        "\r\n"
                        "SET C51LIB=/lib dir\r\n"
                        "SET C51INC=\r\n"
                        "A51.exe \"/w/a b.asm\" DB SB XR RB(0) PR(a.LST)  OJ(a.o)\r\n"
                        "missing.exe x\r\n" +
                        dir.File("L51.exe") +
                        " a.o to P.OMF ramsize(256)\r\n"
                        "echo off\r\n"
                        "cls\r\n");
  ::setenv("C51INC", "inherited", 1);
  TRecordingRunner runner;
  TBatchInterpreter interpreter(runner);
  ASSERT_TRUE(interpreter.RunBatch(batch, 0));
  ::unsetenv("C51INC");
  ASSERT_EQ(runner.Calls.size(), 2u);
  EXPECT_EQ(runner.Calls[0].Program, dir.File("A51"));
  EXPECT_EQ(runner.Calls[0].Argv,
            (std::vector<std::string>{"A51.exe", "/w/a b.asm", "DB", "SB", "XR", "RB(0)", "PR(a.LST)", "OJ(a.o)"}));
  const auto& env = runner.Calls[0].Env;
  // The tool directory comes first; the system's directories stay.
  const std::string systemPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  EXPECT_EQ(TRecordingRunner::Get(env, "PATH"), dir.Path + (systemPath.empty() ? "" : ":" + systemPath));
  EXPECT_EQ(TRecordingRunner::Get(env, "C51LIB"), "/lib dir");
  EXPECT_EQ(TRecordingRunner::Get(env, "C51INC"), "<unset>");
  EXPECT_EQ(runner.Calls[1].Program, dir.File("L51"));
  EXPECT_EQ(interpreter.Problems, std::vector<std::string>{"program not found: missing.exe"});

  EXPECT_FALSE(interpreter.RunBatch(dir.File("none.BAT"), 0));
}

TEST(BatchInterpreter, SpawnedProgramsGetArgumentsEnvironmentAndExitStatus) {
  TTempDir dir;
  TKeepCurrentDir keep;
  std::filesystem::current_path(dir.Path);
  MakeScript(dir.File("tool"), "printf '%s|' \"$@\" > args.txt\nprintf '%s' \"$WB51_X\" > env.txt\nexit 3\n");
  TSpawnProcessRunner spawner;
  EXPECT_EQ(spawner.Run(dir.File("tool"), {"tool", "a b", "c"}, {"WB51_X=value", "PATH=/usr/bin:/bin"}), 3);
  EXPECT_EQ(ReadBytes(dir.File("args.txt")), "a b|c|");
  EXPECT_EQ(ReadBytes(dir.File("env.txt")), "value");
  EXPECT_EQ(spawner.Run(dir.File("nothing"), {"nothing"}, {}), -1);
}

}  // namespace
