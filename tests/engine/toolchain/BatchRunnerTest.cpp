/*
 * Tests the batch interpreter that runs the tool chain's batch files: how a line is split into
 * words, how a tool name is resolved against the directory set by "SET PATH", and which problems a
 * run collects. Most tests give the interpreter a TRecordingRunner, which only records the
 * program, argv and environment of each call, so nothing is started. The remaining tests use
 * TSpawnProcessRunner on real shell scripts made by MakeScript in a temporary directory. Those
 * tests switch the current directory under TKeepCurrentDir so that files the scripts write land in
 * the temporary directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "BuildTestSupport.h"
#include "toolchain/BatchRunner.h"

using namespace wb51;
using namespace wb51::test;

namespace {

// Scripts are made executable (0755) because lookup treats a file without execute permission as
// missing: L51 below is written without chmod and reports NotFound.
void MakeScript(const std::string& path, const std::string& body) {
  WriteBytes(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// Returns 0 for every call, so every tool looks successful and only the interpreter's own
// decisions show up in Calls and Problems.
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
  // Prefix match on "name=": for env {"PATH=/a:/b"}, Get(env, "PATH") gives "/a:/b". "<unset>"
  // tells an absent variable apart from one set to the empty string.
  static std::string Get(const std::vector<std::string>& env, const std::string& name) {
    for (const std::string& e : env)
      if (e.rfind(name + "=", 0) == 0) return e.substr(name.size() + 1);
    return "<unset>";
  }
};

TEST(BatchInterpreter, SplitsPlainAndQuotedWordsAndRefusesAnythingElse) {
  struct TCase {
    const char* Line;
    std::optional<std::vector<std::string>> Words;  // nullopt: refused
  };
  // Quotes may only wrap a whole word. Shell characters such as &, ;, $( ), backquotes and %VAR%
  // stay literal, and any control character refuses the whole line.
  const TCase cases[] = {
      {"a b  c", std::vector<std::string>{"a", "b", "c"}},
      {"\"/my tools/A51.exe\" \"/w/my file.asm\" DB",
       std::vector<std::string>{"/my tools/A51.exe", "/w/my file.asm", "DB"}},
      {"L51.exe \"a b.o,c.o\" to \"x y.OMF\"", std::vector<std::string>{"L51.exe", "a b.o,c.o", "to", "x y.OMF"}},
      {"\t x\t", std::vector<std::string>{"x"}},
      {"\"\" a", std::vector<std::string>{"", "a"}},
      {"", std::vector<std::string>{}},
      // Characters a shell would act on are plain characters here.
      {"A51.exe a&b.asm x;id $(id) `id` %PATH% 系统.asm",
       std::vector<std::string>{"A51.exe", "a&b.asm", "x;id", "$(id)", "`id`", "%PATH%", "系统.asm"}},
      // A quote inside a word, a quote without its partner, a control character.
      {"A51.exe q\"dir/a\"b.asm DB", std::nullopt},
      {"A51.exe \"a b\"c", std::nullopt},
      {"A51.exe \"a b", std::nullopt},
      {"A51.exe a\nsh", std::nullopt},
      {"A51.exe \"a\rb\"", std::nullopt},
      {"A51.exe a\x7F", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(TBatchInterpreter::SplitWords(c.Line), c.Words) << c.Line;
}

// Only tool names inside the tool directory are accepted. "A51.exe" resolves to bin/A51 because
// only the file without ".exe" exists there, while C51.exe exists under its own name. Paths
// through ".." or outside bin, and programs that are not tools, give NotATool.
TEST(BatchInterpreter, StartsOnlyTheToolChainFromTheToolDirectory) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("bin"));
  const std::string bin = dir.File("bin");
  MakeScript(bin + "/A51", "exit 0\n");
  MakeScript(bin + "/C51.exe", "exit 0\n");
  WriteBytes(bin + "/L51", "not executable");
  // This sh is an executable in the right directory, but it is still NotATool because its name is
  // not one of the tools.
  MakeScript(bin + "/sh", "exit 0\n");  // in the tool directory, but no tool
  using L = TBatchInterpreter::TLookup;
  struct TCase {
    std::string Word;
    L Result;
    std::string Path;
  };
  const TCase cases[] = {
      {bin + "/A51.exe", L::Found, bin + "/A51"},
      {"A51.exe", L::Found, bin + "/A51"},
      {"a51.EXE", L::NotFound, bin + "/a51.EXE"},  // allowed name, no such file
      {bin + "/C51.exe", L::Found, bin + "/C51.exe"},
      {bin + "/./C51.exe", L::Found, bin + "/C51.exe"},
      {bin + "/L51.exe", L::NotFound, bin + "/L51.exe"},
      {"OH51.exe", L::NotFound, bin + "/OH51.exe"},
      {"sh", L::NotATool, ""},
      {bin + "/sh", L::NotATool, ""},
      {"/bin/sh", L::NotATool, ""},
      {dir.Path + "/A51.exe", L::NotATool, ""},  // a tool name outside the tool directory
      {bin + "/../A51.exe", L::NotATool, ""},
      {"", L::NotATool, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Word);
    TBatchInterpreter::TToolProgram tool = TBatchInterpreter::ResolveTool(c.Word, bin);
    EXPECT_EQ(tool.Result, c.Result);
    // Path is compared only when the word was accepted as a tool name; for NotATool no path is
    // expected.
    if (c.Result != L::NotATool) {
      EXPECT_EQ(tool.Path, c.Path);
    }
  }
  // Without a tool directory nothing is found.
  EXPECT_EQ(TBatchInterpreter::ResolveTool("A51.exe", "").Result, L::NotFound);
}

// The batch has the driver's shape. The tool directory is set by SET PATH, "SET C51INC=" removes
// the inherited C51INC from the tools' environment, and the double blank before OJ(a.o) yields no
// empty word. C51.exe is missing, so the run goes on to L51, while "echo off" and "cls" start
// nothing.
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
                        "C51.exe x\r\n" +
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
  // The tool directory is prepended with ":" to the system PATH; with no system PATH it stands
  // alone.
  EXPECT_EQ(TRecordingRunner::Get(env, "PATH"), dir.Path + (systemPath.empty() ? "" : ":" + systemPath));
  EXPECT_EQ(TRecordingRunner::Get(env, "C51LIB"), "/lib dir");
  EXPECT_EQ(TRecordingRunner::Get(env, "C51INC"), "<unset>");
  EXPECT_EQ(runner.Calls[1].Program, dir.File("L51"));
  // A tool that is not there is reported, and the build goes on.
  EXPECT_EQ(interpreter.Problems, std::vector<std::string>{"找不到程序：" + dir.File("C51.exe")});
  EXPECT_EQ(interpreter.LastProblems(), interpreter.Problems);

  // An unreadable batch file makes RunBatch return false, and the reason is recorded in Problems.
  EXPECT_FALSE(interpreter.RunBatch(dir.File("none.BAT"), 0));
  EXPECT_EQ(interpreter.Problems, std::vector<std::string>{"不能读批处理文件：" + dir.File("none.BAT")});
}

// The directory name ends in a blank. After "SET PATH=" it must be kept exactly, or the quoted
// tool path would no longer match the tool directory.
TEST(BatchInterpreter, ATrailingBlankOfTheToolDirectoryIsKept) {
  // As cmd does: "SET PATH=dir " sets "dir ", which the quoted tool path
  // names too.
  TTempDir dir;
  const std::string bin = dir.File("bin ");
  std::filesystem::create_directory(bin);
  MakeScript(bin + "/A51", "exit 0\n");
  // The trailing and leading blanks around "echo off" and "cls" still leave them as lines that
  // start nothing.
  WriteBytes(dir.File("P.BAT"), Crlf({"SET PATH=" + bin, "\"" + bin + "/A51.exe\" a.asm", "echo off  ", "  cls"}));
  TRecordingRunner runner;
  TBatchInterpreter interpreter(runner);
  ASSERT_TRUE(interpreter.RunBatch(dir.File("P.BAT"), 0));
  ASSERT_EQ(runner.Calls.size(), 1u);
  EXPECT_EQ(runner.Calls[0].Program, bin + "/A51");
  EXPECT_TRUE(interpreter.Problems.empty());
}

TEST(BatchInterpreter, ALineThatIsNoToolCommandStopsTheBatch) {
  TTempDir dir;
  MakeScript(dir.File("A51"), "exit 0\n");
  const std::string head = "SET PATH=" + dir.Path + "\r\n";
  const std::string tool = "A51.exe a.asm\r\n";
  struct TCase {
    std::string Line;
    std::string Shown;  // the refused line as reported
  };
  // Each refused line sits between two A51 calls, so Calls.size() == 1 shows that nothing after
  // the refusal runs. A second SET PATH is refused because the tool directory is set only once. In
  // the report, an embedded newline is shown as <LF>.
  const TCase cases[] = {
      {"sh -c \"id>PWNED\"", "sh -c \"id>PWNED\""},
      {"/bin/sh -c id", "/bin/sh -c id"},
      {"/usr/bin/env A51.exe", "/usr/bin/env A51.exe"},
      {"SET LD_PRELOAD=/tmp/x.so", "SET LD_PRELOAD=/tmp/x.so"},
      {"SET PATH=/tmp", "SET PATH=/tmp"},  // the tool directory is set once
      {"SET", "SET"},
      {"A51.exe main.asm\nsh -c id", "A51.exe main.asm<LF>sh -c id"},
      {"A51.exe q\"dir/a\"b.asm DB", "A51.exe q\"dir/a\"b.asm DB"},
      {".asm\" DB SB XR RB(0)", ".asm\" DB SB XR RB(0)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    WriteBytes(dir.File("P.BAT"), head + tool + c.Line + "\r\n" + tool + "echo off\r\ncls\r\n");
    TRecordingRunner runner;
    TBatchInterpreter interpreter(runner);
    ASSERT_TRUE(interpreter.RunBatch(dir.File("P.BAT"), 0));
    EXPECT_EQ(runner.Calls.size(), 1u);  // the tool before the line, nothing after it
    EXPECT_EQ(interpreter.Problems, std::vector<std::string>{"批处理行不是工具命令，没有执行：" + c.Shown});
  }
}

// A51 exits 0 and is not reported. C51's exit 2 is reported with its code. L51 kills itself with
// signal 9 and is reported as 137 (128 + 9). OH51 names an interpreter that does not exist, so it
// cannot be started at all.
TEST(BatchInterpreter, ToolsThatFailOrCannotStartAreReported) {
  TTempDir dir;
  TKeepCurrentDir keep;
  std::filesystem::current_path(dir.Path);
  MakeScript(dir.File("A51"), "exit 0\n");
  MakeScript(dir.File("C51"), "exit 2\n");
  MakeScript(dir.File("L51"), "kill -9 $$\n");
  WriteBytes(dir.File("OH51"), "#!/nonexistent/interpreter\n");
  ::chmod(dir.File("OH51").c_str(), 0755);
  WriteBytes(dir.File("P.BAT"), Crlf({"SET PATH=" + dir.Path, "A51.exe a", "C51.exe b", "L51.exe c", "OH51.exe d"}));
  TSpawnProcessRunner spawner;
  TBatchInterpreter interpreter(spawner);
  ASSERT_TRUE(interpreter.RunBatch(dir.File("P.BAT"), 0));
  EXPECT_EQ(interpreter.Problems, (std::vector<std::string>{
                                      "程序运行失败（退出码 2）：" + dir.File("C51"),
                                      "程序运行失败（退出码 137）：" + dir.File("L51"),
                                      "不能启动程序：" + dir.File("OH51"),
                                  }));
}

// The workbench's cancel button: the tool that was stopped is not reported
// as failed, nothing after it runs, and the run says it was stopped.
TEST(BatchInterpreter, AStopRequestEndsTheBatch) {
  // The call numbered StopAfter returns 137, as a killed tool would, and from then on
  // StopRequested is true. The interpreter must then report only batchtext::Cancelled, not a
  // failure of that tool.
  struct TStoppingRunner : TRecordingRunner {
    size_t StopAfter = 0;
    int Run(const std::string& program, const std::vector<std::string>& argv,
            const std::vector<std::string>& env) override {
      TRecordingRunner::Run(program, argv, env);
      return Calls.size() >= StopAfter ? 137 : 0;  // killed
    }
    bool StopRequested() const override { return StopAfter > 0 && Calls.size() >= StopAfter; }
  };
  TTempDir dir;
  for (const char* tool : {"A51", "C51", "L51", "OH51"}) MakeScript(dir.File(tool), "exit 0\n");
  WriteBytes(dir.File("P.BAT"),
             Crlf({"SET PATH=" + dir.Path, "A51.exe a", "C51.exe b", "L51.exe c", "OH51.exe d", "echo off", "cls"}));
  // With 4 the stop hits the last tool, and the run is still reported as cancelled instead of
  // finished.
  for (size_t stopAfter : {1u, 2u, 4u}) {
    TStoppingRunner runner;
    runner.StopAfter = stopAfter;
    TBatchInterpreter interpreter(runner);
    ASSERT_TRUE(interpreter.RunBatch(dir.File("P.BAT"), 0));
    EXPECT_EQ(runner.Calls.size(), stopAfter);
    EXPECT_EQ(interpreter.Problems, std::vector<std::string>{batchtext::Cancelled}) << stopAfter;
  }
}

TEST(BatchInterpreter, SpawnedProgramsGetArgumentsEnvironmentAndExitStatus) {
  TTempDir dir;
  TKeepCurrentDir keep;
  std::filesystem::current_path(dir.Path);
  // The script writes its arguments, each followed by "|", then the value of WB51_X, and exits 3.
  // This checks that argv keeps "a b" as one word, that the given environment reaches the program,
  // and that the exit status is passed back.
  MakeScript(dir.File("tool"), "printf '%s|' \"$@\" > args.txt\nprintf '%s' \"$WB51_X\" > env.txt\nexit 3\n");
  TSpawnProcessRunner spawner;
  EXPECT_EQ(spawner.Run(dir.File("tool"), {"tool", "a b", "c"}, {"WB51_X=value", "PATH=/usr/bin:/bin"}), 3);
  EXPECT_EQ(ReadBytes(dir.File("args.txt")), "a b|c|");
  EXPECT_EQ(ReadBytes(dir.File("env.txt")), "value");
  // A program that does not exist makes Run return -1, which stands apart from every exit status.
  EXPECT_EQ(spawner.Run(dir.File("nothing"), {"nothing"}, {}), -1);
}

}  // namespace
