// The frame's build and option commands and the build driver's window on
// the workbench (the project commands are in MainFormProject.cpp).
#include "shell/MainFormBuild.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "common/ControlChars.h"
#include "common/PathNames.h"
#include "editor/WinCompileLinkMsg.h"
#include "editor/WinSrcFile.h"
#include "project/DlgFiles.h"
#include "project/DlgOption.h"
#include "project/DlgProject.h"
#include "project/Option.h"
#include "project/Project.h"
#include "shell/DlgBuildProgress.h"
#include "shell/MainForm.h"
#include "shell/ToolProcessRunner.h"
#include "toolchain/BuildDriver.h"
#include "toolchain/OutputParser.h"

namespace wb51 {

// ---------------------------------------------------------------- the frame's side

void TMainForm::CreateBuildCommands() {
  // The connections use Builds as their context object, so Qt drops them when the build commands
  // are destroyed; each handler reaches the commands through Builds at the moment it fires.
  Builds = std::make_unique<TBuildCommands>(*this);
  auto on = [this](const char* name, auto handler) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, Builds.get(), handler);
  };
  on("ACompileLink", [this] { Builds->CompileLink(); });
  on("ACompileLinkLoad", [this] { Builds->CompileLinkLoad(); });
  on("ACompileOption", [this] { Builds->CompileOption(); });
  on("AProjectNew", [this] { Builds->ProjectNew(); });
  on("AProjectOpen", [this] { Builds->ProjectOpen(); });
  on("AProjectEdit", [this] { Builds->ProjectEdit(); });
  on("AProjectClose", [this] { Builds->ProjectClose(); });
  on("AProjectFileList", [this] { Builds->ProjectFileList(); });
}

// The frame can ask for its actions to be updated before CreateBuildCommands has run, so a missing
// Builds is skipped.
void TMainForm::UpdateBuildCommands() {
  if (Builds) Builds->UpdateCommands();
}

TMdiChild* TMainForm::CreateMessageWindow() {
  auto* window = new TWinCompileLinkMsg(*this);
  window->SetCloseAction(Action(QStringLiteral("AFileClose")));
  // A message window made before the build commands exist is not attached, so its double-click
  // requests go nowhere.
  if (Builds) Builds->AttachMessageWindow(window);
  return window;
}

// ---------------------------------------------------------------- commands

TBuildCommands::TBuildCommands(TMainForm& main) : Main(main) {
  // The order matters: the batch runner is made from the tool runner, and the driver takes the
  // batch runner and this object as its message window.
  ToolRunner = std::make_unique<TQtToolRunner>();
  Batch = MakeQtBatchRunner(*ToolRunner);
  Builder = std::make_unique<TBuildDriver>(main.Option(), main.Project(), main.Host(), *this, *Batch);
  Builder->Editors = this;
  Builder->Status = this;

  // The dialogs are parented to the frame, so Qt deletes them with the frame rather than with this
  // object.
  DlgOption = new TDlgOption(&Main);
  DlgOption->SetHost(&Main.Host());
  DlgProject = new TDlgProject(&Main);
  DlgProject->SetHost(&Main.Host());
  DlgFiles = new TDlgFiles(&Main);
  connect(DlgFiles, &TDlgFiles::OpenRequested, this, [this](const QString& path) { Main.OpenSourceFile(path); });
  Progress = new TDlgBuildProgress(&Main);
  connect(Progress, &TDlgBuildProgress::CancelRequested, this, [this] { Stop(); });
  // Shows one progress step per tool started. For example, program "c51.exe", argv[1] "main.c",
  // number 1 and ToolCount 3 give "C51  main.c（1/3）". The std::max keeps the total from falling
  // below the step number when more tools run than were counted.
  ToolRunner->Started = [this](int number, const std::string& program, const std::vector<std::string>& argv) {
    QString tool = QFileInfo(QString::fromStdString(program)).completeBaseName().toUpper();
    QString file = argv.size() > 1 ? QFileInfo(QString::fromStdString(argv[1])).fileName() : QString();
    Progress->Step(number, QStringLiteral("%1  %2（%3/%4）")
                               .arg(tool, QString::fromStdString(MakeControlCharsVisible(file.toStdString())))
                               .arg(number)
                               .arg(std::max(number, ToolCount())));
  };

  ChooseProjectFile = [this](bool forNew) {
    QFileDialog dialog(&Main);
    dialog.setDefaultSuffix(QStringLiteral("PRJ"));
    dialog.setNameFilters({QStringLiteral("新建工程(*.PRJ) (*.PRJ *.prj)"), QStringLiteral("所有文件(*.*) (*)")});
    if (forNew) {
      // A new name makes an empty project; an existing one is opened.
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      // An existing name is opened rather than overwritten, so the overwrite question would be
      // misleading.
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Returns the first chosen path with native separators, or an empty string when the dialog was
    // cancelled.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? QDir::toNativeSeparators(dialog.selectedFiles().first())
               : QString();
  };
}

// Members are destroyed in reverse order of declaration: the driver first, then the batch runner,
// then the tool runner it was made from.
TBuildCommands::~TBuildCommands() = default;

void TBuildCommands::Message(const std::string& text) const { Main.Host().ShowMessage(text); }

int TBuildCommands::ToolCount() const {
  // One compile line per source, the linker and the HEX converter.
  const size_t sources = Main.Project().IsOpen() ? Main.Project().Files.size() : 1;
  // Three project files give 5 steps. With no project a single file gives 3. An open project with
  // no files gives 2.
  return static_cast<int>(sources) + 2;
}

void TBuildCommands::UpdateCommands() {
  const bool project = Main.Project().IsOpen();
  const bool editor = qobject_cast<TWinSourceFile*>(Main.ActiveChild()) != nullptr;
  QAction* link = Main.Action(QStringLiteral("ACompileLink"));
  QAction* load = Main.Action(QStringLiteral("ACompileLinkLoad"));
  link->setText(project ? QStringLiteral("项目编译、连接") : QStringLiteral("文件编译、连接"));
  load->setText(project ? QStringLiteral("项目编译、连接、装载") : QStringLiteral("文件编译、连接、装载"));
  // While a build runs, every command here is disabled. The compile commands also need an open
  // project or an active source editor.
  link->setEnabled(!Building && (project || editor));
  load->setEnabled(!Building && (project || editor));
  for (const char* name : {"AProjectEdit", "AProjectClose", "AProjectFileList"})
    Main.Action(QString::fromLatin1(name))->setEnabled(project && !Building);
  for (const char* name : {"AProjectNew", "AProjectOpen", "ACompileOption"})
    Main.Action(QString::fromLatin1(name))->setEnabled(!Building);
}

TWinSourceFile* TBuildCommands::SourceToBuild(bool* cancelled) {
  *cancelled = false;
  auto* editor = qobject_cast<TWinSourceFile*>(Main.ActiveChild());
  if (!editor) return nullptr;
  // The tools read the file from the disk: a new file needs a name of its
  // own first.
  if (editor->NeverSaved()) {
    // Only a modified new file gets the save question. An unmodified one goes straight to the
    // message below.
    if (editor->Modified() && !editor->AskSave()) {
      *cancelled = true;
      return nullptr;
    }
    // Checked again because answering the question need not give the file a name.
    if (editor->NeverSaved()) {
      Message("新文件要先存盘才能编译：" + editor->FileName().toStdString());
      return nullptr;
    }
  }
  return editor;
}

TBuildCommands::TBuildResult TBuildCommands::CompileLink() {
  // The tools run in a local event loop, so this command can be triggered again while a build is
  // running; the flag turns that second call away.
  if (Building) return TBuildResult::Abandoned;
  TBuildDriver& driver = *Builder;
  // Reset so that BuildOK and the message list describe only this run.
  driver.BuildOK = false;
  driver.Problems.clear();
  const bool project = Main.Project().IsOpen();
  std::string source;
  if (!project) {
    bool cancelled = false;
    TWinSourceFile* editor = SourceToBuild(&cancelled);
    if (!editor) return TBuildResult::Abandoned;
    source = editor->FileName().toStdString();
  }

  // Set before the tools start so UpdateActions disables the commands for the whole run.
  Building = true;
  ToolRunner->Reset();
  Main.UpdateActions();
  const bool built = project ? driver.BuildProject() : driver.BuildFile(source);
  TBuildResult result = TBuildResult::Built;
  if (!built) {
    // Refusals are shown in the message list (Problems); a cancelled
    // question or an unsupported source has been answered already.
    result = driver.Problems.empty() ? TBuildResult::Abandoned : TBuildResult::Refused;
  } else if (ToolRunner->StopRequested()) {
    ShowStopped();
    result = TBuildResult::Stopped;
  } else {
    // Outputs are parsed only when the build ran to its end without a stop.
    driver.ParseOutputs();
  }
  Building = false;
  Main.UpdateActions();
  if (CloseWhenDone) {
    CloseWhenDone = false;
    // Deferred with a zero-delay timer, so the frame closes only after this command has returned
    // to the event loop.
    QTimer::singleShot(0, &Main, [form = &Main] { form->close(); });
  }
  return result;
}

void TBuildCommands::ShowStopped() {
  // What the tools left is incomplete: it is not read.
  ShowWindow();
  Clear();
  SetCaption(Builder->Target() + buildtext::ResultsCaption);
  std::vector<std::string> lines = Builder->Problems;
  // When the driver left no problems, the window shows the single cancelled line instead.
  if (lines.empty()) lines.push_back(batchtext::Cancelled);
  for (const std::string& line : lines) AddLine(line);
}

void TBuildCommands::CompileLinkLoad() {
  const TBuildResult result = CompileLink();
  // A Refused result goes on to the BuildOK check. Because BuildOK was reset to false, it ends
  // with the no-load message.
  if (result == TBuildResult::Abandoned || result == TBuildResult::Stopped) return;
  if (Builder->BuildOK)
    Main.LoadProgram(QString::fromStdString(Builder->OutputFile()), TMainForm::TLoadOrigin::Build);
  else
    Message(buildtext::BuildErrorsNoLoad);
}

void TBuildCommands::Stop(bool closeAfter) {
  // When no build is running, the call does nothing, and closeAfter is dropped as well.
  if (!Building) return;
  if (closeAfter) CloseWhenDone = true;
  ToolRunner->RequestStop();
}

void TBuildCommands::CompileOption() {
  if (!DlgOption->Execute(Main.Option())) return;
  ToolOptionsConfirmed(Main.Project(), Main.Option());
  // The link list belongs to the open project: it is kept with it at once.
  if (Main.Project().IsOpen()) SaveProject();
}

// ---------------------------------------------------------------- the driver's window

TWinCompileLinkMsg* TBuildCommands::MessageWindow() const {
  // Null while the message view is not open.
  return qobject_cast<TWinCompileLinkMsg*>(Main.View(TViewKind::CLMsg));
}

void TBuildCommands::ShowWindow() { Main.ShowView(TViewKind::CLMsg); }

void TBuildCommands::Clear() {
  // Opens the view when it is missing, then looks it up again, because showing it may still leave
  // no window. The same pattern is used in SetCaption and AddLine.
  if (!MessageWindow()) ShowWindow();
  if (TWinCompileLinkMsg* window = MessageWindow()) window->Clear();
}

void TBuildCommands::SetCaption(const std::string& caption) {
  if (!MessageWindow()) ShowWindow();
  if (TWinCompileLinkMsg* window = MessageWindow()) window->SetCaption(QString::fromStdString(caption));
}

void TBuildCommands::AddLine(const std::string& line) {
  if (!MessageWindow()) ShowWindow();
  if (TWinCompileLinkMsg* window = MessageWindow()) window->AddLine(line);
}

bool TBuildCommands::SaveIfModified(const std::string& path) {
  for (TMdiChild* child : Main.ChildWindows()) {
    auto* editor = qobject_cast<TWinSourceFile*>(child);
    // Paths are compared as exact strings. The first editor whose save question is cancelled makes
    // the result false. A path that no editor has gives true.
    if (editor && editor->FileName().toStdString() == path && !editor->AskSave()) return false;
  }
  return true;
}

void TBuildCommands::BuildStarted(const std::string& text) {
  // BuildEnded restores the saved caption. A second BuildStarted before BuildEnded would overwrite
  // it.
  SavedCaption = Main.windowTitle();
  Main.setWindowTitle(QString::fromStdString(text));
  Progress->Begin(ToolCount());
}

void TBuildCommands::BuildEnded() {
  Progress->End();
  Main.setWindowTitle(SavedCaption);
}

void TBuildCommands::AttachMessageWindow(TWinCompileLinkMsg* window) {
  connect(window, &TWinCompileLinkMsg::SourceRequested, this, &TBuildCommands::OpenSourceAt);
  connect(window, &TWinCompileLinkMsg::MapFileRequested, this, [this] {
    // Without a target there is no map file, so the request is ignored.
    const QString map = MapFile();
    if (!map.isEmpty()) Main.OpenSourceFile(map);
  });
  connect(window, &TWinCompileLinkMsg::LineNumberInvalid, this,
          [this](const QString& message) { Message(message.toStdString()); });
}

void TBuildCommands::OpenSourceAt(const QString& file, bool hasLine, int line) {
  TWinSourceFile* editor = Main.OpenSourceFile(file);
  // The line is selected once the double click has been handled.
  if (editor && hasLine) editor->PostSelectLine(line);
}

QString TBuildCommands::MapFile() const {
  const std::string target = Builder->Target();
  // There is no map file before a build has given the driver a target.
  if (target.empty()) return {};
  return QString::fromStdString(ResolveExtensionCase(ChangeExt(target, ".m51")));
}

}  // namespace wb51
