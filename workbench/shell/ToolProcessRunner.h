#pragma once
// Runs the build's tools without freezing the workbench: each tool is a
// QProcess waited for in a local event loop, so the windows keep painting
// and the progress dialog's cancel button works. RequestStop kills the tool
// that runs (with every process it started) and makes the batch
// interpreter start no further one.
//
// On Windows the batch file itself goes to "cmd /c" in a console shown as
// the settings say (TQtCmdBatchRunner); elsewhere the build's own batch
// interpreter reads it and starts the tools through TQtToolRunner.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolchain/BatchRunner.h"

class QProcess;

namespace wb51 {

class TQtToolRunner : public IProcessRunner {
 public:
  int Run(const std::string& program, const std::vector<std::string>& argv,
          const std::vector<std::string>& env) override;
  bool StopRequested() const override { return Stop; }

  // Stops the build: the running tool is killed, no further tool starts.
  void RequestStop();
  // Ready for the next build.
  void Reset();
  bool Running() const { return !Current.isNull(); }

  // Told before each tool starts: its 1-based number in this build, the
  // program and its arguments (argv[0] the name the batch used).
  std::function<void(int number, const std::string& program, const std::vector<std::string>& argv)> Started;

  // Starts a prepared process and waits for its end in a local event loop,
  // as the one RequestStop kills; false when it could not be started.
  bool RunProcess(QProcess& process);

  // What the last tool wrote to its standard output and error.
  const std::string& LastOutput() const { return Output; }

 private:
  QPointer<QProcess> Current;
  bool Stop = false;
  int Count = 0;
  std::string Output;
};

// The batch runner of the workbench, built on a TQtToolRunner.
std::unique_ptr<IBatchRunner> MakeQtBatchRunner(TQtToolRunner& tools);

}  // namespace wb51
