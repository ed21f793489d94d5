#pragma once
// What the build driver needs from the rest of the workbench. The GUI
// implements these with its main window, editors and message window; tests
// and "wb51 build" use the plain implementations of BuildMessageList.h and
// BatchRunner.h.
#include <string>
#include <vector>

namespace wb51 {

// The compile/link message window (view kind 6). The output parser shows
// it, clears it, sets its caption and appends one line per message.
class IBuildMessages {
 public:
  virtual ~IBuildMessages() = default;
  // Show the window, creating it when it is not open.
  virtual void ShowWindow() = 0;
  virtual void Clear() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void AddLine(const std::string& line) = 0;
};

// The source editors. Before a source is built, every open editor whose
// file path equals path exactly asks its save question when modified
// ("文件(%s)已修改，要保存吗？", Yes/No/Cancel) and saves on Yes. Returns
// false when the user chose Cancel: the build is then abandoned.
class IEditorSaver {
 public:
  virtual ~IEditorSaver() = default;
  virtual bool SaveIfModified(const std::string& path) = 0;
};

// The main window's caption while the tool chain runs: BuildStarted
// remembers the caption and shows text ("正在编译，请稍等"); BuildEnded
// restores it.
class IBuildStatus {
 public:
  virtual ~IBuildStatus() = default;
  virtual void BuildStarted(const std::string& text) = 0;
  virtual void BuildEnded() = 0;
};

// Runs the batch file the driver wrote and waits for its end, without a
// time limit. cmdShow: 0 hidden, 1 normal, 2 minimised, 3 maximised (the
// console window on Windows). False when it could not be started.
class IBatchRunner {
 public:
  virtual ~IBatchRunner() = default;
  virtual bool RunBatch(const std::string& batchFile, int cmdShow) = 0;
  // What went wrong in the last run, one text per problem: a tool that
  // could not be found or started, one that ended with a failure code, a
  // line that was refused. The build shows them with its messages. Runners
  // that cannot see inside the batch (cmd on Windows) have none.
  virtual std::vector<std::string> LastProblems() const { return {}; }
};

}  // namespace wb51
