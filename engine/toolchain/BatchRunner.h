#pragma once
// Running the build's batch file.
//
// On Windows the batch file goes to "cmd /c" in a new console window shown
// as CmdShow says. Elsewhere TBatchInterpreter runs it itself, and no shell
// is ever involved. It understands exactly what the build driver writes and
// refuses anything else:
//   SET NAME=value  sets NAME for the following commands, for the names
//                   PATH, C51LIB and C51INC only. The first "SET PATH=dir"
//                   names the tool directory; the tools see dir in front of
//                   the existing search path (so the system's programs stay
//                   reachable for them). A second SET PATH is refused.
//   echo ..., cls   do nothing;
//   any other line  one command: words separated by blanks, a word either
//                   plain (no double quote) or wholly in one pair of double
//                   quotes (then it may hold blanks). The first word names
//                   one of the tool chain's programs (A51, C51, L51, OH51,
//                   with or without ".exe"), bare or in the tool directory;
//                   "X.exe" that does not exist is looked up as "X".
// A line that is none of these (a program from anywhere else, a control
// character, a quote inside a word or without its partner) is refused: it
// does not run, nor does anything after it. Each command is started through
// an IProcessRunner and waited for; a program that is missing, cannot start
// or ends with a failure code is reported in Problems, and the next line
// runs (as cmd would do).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolchain/BuildInterfaces.h"

namespace wb51 {

class IProcessRunner {
 public:
  virtual ~IProcessRunner() = default;
  // Starts program (a path) with the argument vector argv (argv[0] is the
  // name the command used) and the environment env ("NAME=value" entries)
  // in the current directory, and waits for its end. Returns the exit
  // status, or -1 when the program could not be started.
  virtual int Run(const std::string& program, const std::vector<std::string>& argv,
                  const std::vector<std::string>& env) = 0;
  // Whether the user asked to stop the build (the workbench's cancel
  // button). The interpreter then starts no further command, and a command
  // that ended because of it is not judged by its exit status.
  virtual bool StopRequested() const { return false; }
};

#ifndef _WIN32
// posix_spawn and waitpid.
class TSpawnProcessRunner : public IProcessRunner {
 public:
  // When not -1, the child's standard output is this descriptor (the
  // command-line tool sends the tools' chatter to its standard error).
  int StdoutFd = -1;
  int Run(const std::string& program, const std::vector<std::string>& argv,
          const std::vector<std::string>& env) override;
};
#endif

// Texts of the problems a batch run reports.
namespace batchtext {
constexpr const char* CannotRead = "不能读批处理文件：";
constexpr const char* NotFound = "找不到程序：";
constexpr const char* CannotStart = "不能启动程序：";
constexpr const char* Failed = "程序运行失败";  // + "（退出码 N）：" + program
constexpr const char* Refused = "批处理行不是工具命令，没有执行：";
constexpr const char* Cancelled = "编译已被用户中止";
}  // namespace batchtext

class TBatchInterpreter : public IBatchRunner {
 public:
  explicit TBatchInterpreter(IProcessRunner& runner) : Runner(runner) {}

  // False when the batch file cannot be read. cmdShow has no meaning here.
  bool RunBatch(const std::string& batchFile, int cmdShow) override;
  std::vector<std::string> LastProblems() const override { return Problems; }

  // Problems of the last run, one per entry (batchtext).
  std::vector<std::string> Problems;

  // The words of one command line, quotes removed; nullopt when the line
  // is not made of plain words (see above) or holds a control character
  // other than a tab.
  static std::optional<std::vector<std::string>> SplitWords(std::string_view line);

  enum class TLookup { Found, NotFound, NotATool };
  struct TToolProgram {
    TLookup Result = TLookup::NotATool;
    std::string Path;  // Found: the program; NotFound: where it was looked for
  };
  // The program a command's first word names: one of the tool chain's
  // programs, bare or with a directory that is the tool directory toolDir.
  static TToolProgram ResolveTool(const std::string& word, const std::string& toolDir);

 private:
  IProcessRunner& Runner;
};

#ifdef _WIN32
class TWindowsBatchRunner : public IBatchRunner {
 public:
  bool RunBatch(const std::string& batchFile, int cmdShow) override;
};
#endif

// The platform's batch runner: TWindowsBatchRunner on Windows, a
// TBatchInterpreter with a TSpawnProcessRunner elsewhere.
std::unique_ptr<IBatchRunner> MakeBatchRunner(int childStdoutFd = -1);

}  // namespace wb51
