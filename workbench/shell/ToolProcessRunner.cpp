#include "shell/ToolProcessRunner.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace wb51 {

namespace {

// Runs a started process to its end in a local event loop; false when it
// did not start.
bool WaitInEventLoop(QProcess& process) {
  QEventLoop loop;
  bool failed = false;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      failed = true;
      loop.quit();
    }
  });
  process.start();
  // A program that cannot be started may be refused inside start().
  if (process.state() == QProcess::NotRunning) return process.error() != QProcess::FailedToStart;
  loop.exec();
  return !failed;
}

}  // namespace

int TQtToolRunner::Run(const std::string& program, const std::vector<std::string>& argv,
                       const std::vector<std::string>& env) {
  if (Stop) return -1;
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  QStringList arguments;
  for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  process.setArguments(arguments);
  QProcessEnvironment environment;
  for (const std::string& entry : env) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    environment.insert(QString::fromStdString(entry.substr(0, eq)), QString::fromStdString(entry.substr(eq + 1)));
  }
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_UNIX
  // A group of its own, so that a stop reaches what the tool started (the
  // C compiler runs SDCC).
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
  if (Started) Started(++Count, program, argv);
  const bool started = RunProcess(process);
  Output = process.readAll().toStdString();
  if (!started) return -1;
  if (process.exitStatus() == QProcess::CrashExit) return 255;
  return process.exitCode();
}

bool TQtToolRunner::RunProcess(QProcess& process) {
  Current = &process;
  const bool started = WaitInEventLoop(process);
  Current = nullptr;
  return started;
}

void TQtToolRunner::RequestStop() {
  Stop = true;
  if (!Current || Current->state() == QProcess::NotRunning) return;
#ifdef Q_OS_UNIX
  if (const qint64 pid = Current->processId(); pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
  Current->kill();
}

void TQtToolRunner::Reset() {
  Stop = false;
  Count = 0;
  Output.clear();
}

#ifdef Q_OS_WIN

namespace {

// The batch file in "cmd /c", in a new console shown as CmdShow says.
class TQtCmdBatchRunner : public IBatchRunner {
 public:
  explicit TQtCmdBatchRunner(TQtToolRunner& tools) : Tools(tools) {}
  bool RunBatch(const std::string& batchFile, int cmdShow) override {
    static const WORD showModes[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    const WORD show = showModes[cmdShow >= 0 && cmdShow <= 3 ? cmdShow : 1];
    // The interpreter's process runner sees one "tool": cmd with the batch.
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    // cmd /c strips the outer pair of quotes, so the path is quoted twice.
    process.setNativeArguments(QStringLiteral("/c \"\"%1\"\"").arg(QString::fromStdString(batchFile)));
    process.setCreateProcessArgumentsModifier([show](QProcess::CreateProcessArguments* args) {
      args->flags |= CREATE_NEW_CONSOLE;
      args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
      args->startupInfo->wShowWindow = show;
    });
    if (Tools.Started) Tools.Started(1, "cmd.exe", {"cmd.exe", "/c", batchFile});
    return Tools.RunProcess(process);
  }

 private:
  TQtToolRunner& Tools;
};

}  // namespace

std::unique_ptr<IBatchRunner> MakeQtBatchRunner(TQtToolRunner& tools) {
  return std::make_unique<TQtCmdBatchRunner>(tools);
}

#else

std::unique_ptr<IBatchRunner> MakeQtBatchRunner(TQtToolRunner& tools) {
  struct TInterpreter : IBatchRunner {
    explicit TInterpreter(TQtToolRunner& tools) : Interpreter(tools) {}
    TBatchInterpreter Interpreter;
    bool RunBatch(const std::string& batchFile, int cmdShow) override {
      return Interpreter.RunBatch(batchFile, cmdShow);
    }
    std::vector<std::string> LastProblems() const override { return Interpreter.Problems; }
  };
  return std::make_unique<TInterpreter>(tools);
}

#endif

}  // namespace wb51
