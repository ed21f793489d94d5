#pragma once
// The frame's project, build and option commands: AProjectNew, AProjectOpen,
// AProjectEdit, AProjectClose, AProjectFileList, ACompileLink,
// ACompileLinkLoad (Ctrl+F9) and ACompileOption, with their dialogs and the
// build driver. It is the driver's window on the workbench: the message
// window (IBuildMessages), the editors' save questions (IEditorSaver) and
// the frame's caption with the progress dialog while the tools run
// (IBuildStatus). The tools run in a local event loop (ToolProcessRunner),
// so the workbench keeps painting and the build can be stopped.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "toolchain/BuildInterfaces.h"

namespace wb51 {

class IBatchRunner;
class TBuildDriver;
class TDlgBuildProgress;
class TDlgFiles;
class TDlgOption;
class TDlgProject;
class TMainForm;
class TQtToolRunner;
class TWinCompileLinkMsg;
class TWinSourceFile;

class TBuildCommands : public QObject, public IBuildMessages, public IEditorSaver, public IBuildStatus {
  Q_OBJECT
 public:
  explicit TBuildCommands(TMainForm& main);
  ~TBuildCommands() override;

  TBuildDriver& Driver() const { return *Builder; }
  TQtToolRunner& Tools() const { return *ToolRunner; }

  // ---- Build commands ----
  enum class TBuildResult {
    Built,      // the tools ran and their outputs were read
    Abandoned,  // nothing ran: a save question was cancelled, no source
    Refused,    // nothing ran: the build told why (the message window, a message)
    Stopped,    // the user stopped the tools
  };
  // ACompileLink: the open project, or the active editor's file.
  TBuildResult CompileLink();
  // ACompileLinkLoad: CompileLink, then the program loaded when the link
  // succeeded, else "编译连接产生错误，不能装载" (not after a cancelled
  // question or a stopped build).
  void CompileLinkLoad();
  // ACompileOption: the tool-option dialog; on "确认" the link list goes to
  // the project too.
  void CompileOption();
  bool Running() const { return Building; }
  // Stops the running build; with closeAfter the workbench closes once the
  // build command has returned.
  void Stop(bool closeAfter = false);
  // Captions and enabling of the build and project commands.
  void UpdateCommands();

  // ---- Project commands ----
  void ProjectNew();
  void ProjectOpen();
  void ProjectEdit();
  void ProjectClose();
  void ProjectFileList();
  // What AProjectOpen does after its file dialog (also for a recent entry):
  // the open project saved, path loaded, its libraries into the settings.
  void OpenProjectFile(const QString& path);
  // Writes the open project now when it changed (TProject::SaveIfChanged);
  // false (after telling why) when that failed.
  bool SaveProject();
  // Asks for a project file: forNew allows a name that does not exist yet.
  // Empty when cancelled; tests replace it.
  std::function<QString(bool forNew)> ChooseProjectFile;

  // ---- The message window ----
  // The window a double click in it leads from: connects its requests.
  void AttachMessageWindow(TWinCompileLinkMsg* window);
  TWinCompileLinkMsg* MessageWindow() const;
  // The map file of the last build (its target with ".m51").
  QString MapFile() const;

  TDlgOption* DlgOption = nullptr;
  TDlgProject* DlgProject = nullptr;
  TDlgFiles* DlgFiles = nullptr;
  TDlgBuildProgress* Progress = nullptr;

  // IBuildMessages
  void ShowWindow() override;
  void Clear() override;
  void SetCaption(const std::string& caption) override;
  void AddLine(const std::string& line) override;
  // IEditorSaver
  bool SaveIfModified(const std::string& path) override;
  // IBuildStatus
  void BuildStarted(const std::string& text) override;
  void BuildEnded() override;

 private:
  void Message(const std::string& text) const;
  // The editor a single-file build builds: the active one, saved first when
  // it is a new file that was never saved; null when there is none.
  TWinSourceFile* SourceToBuild(bool* cancelled);
  int ToolCount() const;
  void ShowStopped();
  void OpenSourceAt(const QString& file, bool hasLine, int line);

  TMainForm& Main;
  std::unique_ptr<TQtToolRunner> ToolRunner;
  std::unique_ptr<IBatchRunner> Batch;
  std::unique_ptr<TBuildDriver> Builder;
  QString SavedCaption;
  bool Building = false;
  bool CloseWhenDone = false;
};

}  // namespace wb51
