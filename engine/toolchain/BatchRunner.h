#pragma once
// Running the build's batch file.
//
// On Windows the batch file goes to "cmd /c" in a new console window shown
// as CmdShow says. Elsewhere TBatchInterpreter runs it itself: it
// understands exactly what the build driver writes:
//   SET NAME=value  sets NAME for the following commands ("SET PATH=dir"
//                   puts dir in front of the existing search path, so the
//                   system's programs stay reachable);
//   echo off, cls   do nothing;
//   any other line  one command: words separated by blanks, a word in
//                   double quotes may hold blanks; the first word names the
//                   program. A program "X.exe" that does not exist is looked
//                   up as "X" in the same place.
// Each command is started through an IProcessRunner and waited for.
#include <memory>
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

class TBatchInterpreter : public IBatchRunner {
 public:
  explicit TBatchInterpreter(IProcessRunner& runner) : Runner(runner) {}

  // False when the batch file cannot be read. cmdShow has no meaning here.
  bool RunBatch(const std::string& batchFile, int cmdShow) override;

  // Problems of the last run (a program not found, ...), one per entry.
  std::vector<std::string> Problems;

  // The words of one command line, quotes removed.
  static std::vector<std::string> SplitWords(std::string_view line);
  // Where the program named by a command's first word lives, searched in
  // searchPath (":"-separated) when the name holds no "/"; empty when
  // there is no such program.
  static std::string ResolveProgram(const std::string& name, const std::string& searchPath);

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
