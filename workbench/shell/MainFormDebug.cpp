// The frame's execution, link and loading commands.
//
// Every execution command takes a snapshot of the target image, lets the
// engine's execution-control logic choose what to do (one instruction step,
// or a breakpoint set to load before running), carries that out on the link
// and runs the refresh sequence. While a command waits for the target
// (offline run loop, emulator wait, automatic stepping) the event loop runs
// re-entrantly: Stop and Halt end the wait, and closing the workbench is
// deferred until the outermost command has returned.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "link/DlgEmluatorMode.h"
#include "link/DlgSelectPort.h"
#include "link/Port.h"
#include "mcu/ExecutionControl.h"
#include "objcode/Omf.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "views/DlgInputNum.h"
#include "views/WinDebug.h"

namespace wb51 {

// Counts the execution commands in progress; when the outermost one ends
// and the user asked to close the workbench meanwhile, the close is
// carried out then, outside every nested wait.
class TMainForm::TExecutionScope {
 public:
  explicit TExecutionScope(TMainForm& form) : Form(form) { ++Form.ExecutionDepth; }
  ~TExecutionScope() {
    if (--Form.ExecutionDepth == 0 && Form.CloseAfterRun) {
      Form.CloseAfterRun = false;
      QTimer::singleShot(0, &Form, [form = &Form] { form->close(); });
    }
  }
  TExecutionScope(const TExecutionScope&) = delete;
  TExecutionScope& operator=(const TExecutionScope&) = delete;

 private:
  TMainForm& Form;
};

void TMainForm::ConnectDebugHandlers() {
  auto on = [this](const char* name, auto handler) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
  };
  on("ADebugRun", [this] { DebugRun(); });
  on("ADebugRunToAddress", [this] { DebugRunToAddress(); });
  on("ADebugRunToCursor", [this] { DebugRunToCursor(); });
  on("ADebugStep", [this] { DebugStep(); });
  on("ADebugStepOver", [this] { DebugStepOver(); });
  on("ADebugAutoStep", [this] { DebugAutoStep(false); });
  on("ADebugAutoStepOver", [this] { DebugAutoStep(true); });
  on("ADebugSetClearBreakPoint", [this] { DebugSetClearBreakPoint(); });
  on("ADebugClearAllBreakPoint", [this] {
    Breakpoints->Clear();
    if (TWinDebug* debug = DebugWindow()) debug->RepaintGutter();
  });
  on("ADebugReset", [this] { DebugReset(); });
  on("ADebugResetRun", [this] { DebugResetRun(); });
  on("ADebugStop", [this] { DebugStop(); });
  on("ADebugHalt", [this] { Link->StopTarget(); });
  on("ADebugSetPC", [this] { DebugSetPC(); });
  on("ADebugSetCurPC", [this] { DebugSetCurPC(); });
}

// ---------------------------------------------------------------- debug window

TWinDebug* TMainForm::CreateDebugWindow() {
  auto frameActions = [this](std::initializer_list<const char*> names) {
    QList<QAction*> list;
    for (const char* name : names) list << Action(QString::fromLatin1(name));
    return list;
  };
  const TDebugWindowContext context{
      *CpuImage,
      *Program,
      *Breakpoints,
      *Link,
      *this,
      this,
      frameActions({"ADebugRun", "ADebugSetCurPC", "ACompileBrowseModule"}),
      frameActions({"ADebugStep", "ADebugStepOver", "ADebugRunToCursor", "ADebugClearAllBreakPoint", "ADebugReset",
                    "ADebugSetPC"}),
  };
  auto* debug = new TWinDebug(*this, context);
  connect(debug, &TWinDebug::ViewModeChanged, this, &TMainForm::UpdateActions);
  connect(debug, &TWinDebug::StopRequested, this, [this] { CpuImage->SetRunning(false); });
  connect(debug, &TWinDebug::SetPCRequested, this, [this](uint16_t pc) { SetPC(pc); });
  connect(debug, &TWinDebug::ContextMenuAboutToShow, this, &TMainForm::UpdateActions);
  connect(debug, &TWinDebug::RefreshRequested, this, &TMainForm::RefreshAfterStop);
  return debug;
}

// ---------------------------------------------------------------- refresh

void TMainForm::RefreshAfterStop() {
  Link->ReadState();
  for (TMdiChild* child : ChildWindows())
    if (child->ViewKind() && child->ViewKind() != TViewKind::Debug && child->ViewKind() != TViewKind::CLMsg)
      child->RefreshFromTarget();
}

void TMainForm::ShowPCInDebug() {
  if (TWinDebug* debug = DebugWindow()) debug->ShowPC(CpuImage->PC);
}

void TMainForm::RepaintViews() {
  for (TMdiChild* child : ChildWindows()) {
    if (auto* debug = qobject_cast<TWinDebug*>(child))
      debug->RepaintGutter();
    else if (child->ViewKind())
      child->RepaintView();
  }
}

void TMainForm::RefreshSequence() {
  RefreshAfterStop();
  ShowPCInDebug();
  RepaintViews();
}

int TMainForm::DebugCaretAddress() const {
  TWinDebug* debug = DebugWindow();
  return debug ? debug->CaretAddress() : -1;
}

bool TMainForm::LineBreakpointMode() const {
  TWinDebug* debug = DebugWindow();
  return debug && debug->ViewMode() == TViewMode::Source && Action(QStringLiteral("ADebugUseInterrupt"))->isChecked();
}

bool TMainForm::ExecutionInProgress() const { return ExecutionDepth > 0; }

// ---------------------------------------------------------------- execution

void TMainForm::Execute(const TExecPlan& plan) {
  TExecutionScope scope(*this);
  CpuImage->SnapshotState(*Previous);
  if (plan.Kind == TExecPlan::Step) {
    Link->StepTarget();
  } else {
    Link->SetBreakpoints(&plan.Breakpoints);
    Link->RunTarget();
  }
  RefreshSequence();
}

void TMainForm::DebugRun() { Execute(PlanRun(*Breakpoints)); }

void TMainForm::DebugRunToAddress() {
  // The dialog keeps its last value as the preset.
  const std::optional<uint32_t> address = AskAddress("运行到指定地址", static_cast<uint32_t>(InputNumDialog->Value()));
  if (address) Execute(PlanRunTo(static_cast<uint16_t>(*address)));
}

void TMainForm::DebugRunToCursor() {
  const int caret = DebugCaretAddress();
  if (caret >= 0) Execute(PlanRunTo(static_cast<uint16_t>(caret)));
}

void TMainForm::DebugStep() { Execute(PlanStep(LineBreakpointMode(), Program->LineAddrs)); }

void TMainForm::DebugStepOver() {
  const uint16_t pc = CpuImage->PC;
  const bool lineMode = LineBreakpointMode();
  TStepScope around;
  bool haveScope = false;
  if (lineMode) {
    const TModuleFunc found = Program->FindModuleFunc(pc);
    if (found.Module) {
      around.Lines = &found.Module->Lines;
      around.RangeBegin = found.Func ? found.Func->CodeBegin : found.Module->CodeBegin;
      around.RangeEnd = found.Func ? found.Func->CodeEnd : found.Module->CodeEnd;
      haveScope = true;
    }
  }
  // The plan copies what it needs: the program may be reloaded while the
  // target runs.
  Execute(PlanStepOver(CpuImage->Code, pc, lineMode, haveScope ? &around : nullptr, Program->LineAddrs));
}

void TMainForm::DebugAutoStep(bool over) {
  TExecutionScope scope(*this);
  SetAutoStepActive(true);
  while (Link->AutoStep.Active && !Closing) {
    UserHost->ProcessMessages();
    if (!Link->AutoStep.Active || Closing) break;
    if (over)
      DebugStepOver();
    else
      DebugStep();
  }
}

void TMainForm::DebugSetClearBreakPoint() {
  if (TWinDebug* debug = DebugWindow()) debug->ToggleBreakpointAtRow(debug->ViewModel().CaretRow());
}

void TMainForm::DebugReset() {
  TExecutionScope scope(*this);
  TWinDebug* debug = DebugWindow();
  const TViewMode mode = debug ? debug->ViewMode() : TViewMode::Disasm;
  Link->StopTarget();
  Link->ResetTarget();
  RefreshAfterStop();
  ShowPCInDebug();
  if ((debug = DebugWindow())) debug->SetViewMode(mode);
  RepaintViews();
}

void TMainForm::DebugResetRun() {
  TExecutionScope scope(*this);
  // The change marks compare with the state before the whole command.
  CpuImage->SnapshotState(*Previous);
  Link->ResetTarget();
  Link->RunTarget();
  RefreshSequence();
}

void TMainForm::DebugStop() {
  Link->StopTarget();
  TWinDebug* debug = DebugWindow();
  if (!debug || debug->ViewMode() != TViewMode::Source) return;
  // In source view the PC moves back to the start of the line it is in.
  Link->ReadState();
  if (const std::optional<uint16_t> pc = LineStartForStop(CpuImage->PC, Program->LineAddrs)) CpuImage->PC = *pc;
}

void TMainForm::SetPC(uint16_t pc) {
  CpuImage->PC = pc;
  ShowPCInDebug();
  RepaintViews();
}

void TMainForm::DebugSetPC() {
  const std::optional<uint32_t> value = AskAddress("设置PC", CpuImage->PC);
  if (value) SetPC(static_cast<uint16_t>(*value));
}

void TMainForm::DebugSetCurPC() {
  const int caret = DebugCaretAddress();
  if (caret >= 0) SetPC(static_cast<uint16_t>(caret));
}

// ---------------------------------------------------------------- link settings

void TMainForm::OptionEmluatorMode() {
  if (!EmluatorModeDialog->Execute(Options->Emulator)) return;
  // Confirming always re-initialises the emulator, even without a change.
  Link->NeedsInit = 1;
  Link->ResetTarget();
  RefreshSequence();
}

void TMainForm::OptionSelectCommPort() {
  const uint8_t before = Options->Emulator.PortChoice;
  if (!SelectPortDialog->Execute(Options->Emulator) || Options->Emulator.PortChoice == before) return;
  // Another port is another emulator: connect as at start-up.
  OptionReConnect();
}

void TMainForm::OptionReConnect() {
  ConnectEmulator();
  RefreshSequence();
}

void TMainForm::ConnectEmulator() {
  Link->OpenPort();
  Link->ResetTarget();
  // The emulator starts empty: the loaded program's code goes down again,
  // so the views and the emulator agree.
  if (Link->IsOpen() && !Link->NeedsInit && Program->CodeBegin <= Program->CodeEnd) {
    const uint32_t length = uint32_t{Program->CodeEnd} - Program->CodeBegin + 1;
    const uint32_t first = std::min<uint32_t>(length, 0x8000);  // 64 KB do not fit one 16-bit length
    Link->WriteCodeRange(Program->CodeBegin, static_cast<uint16_t>(first));
    if (length > first)
      Link->WriteCodeRange(static_cast<uint16_t>(Program->CodeBegin + first), static_cast<uint16_t>(length - first));
  }
  // A new connection takes the emulator's own context (registers, internal
  // RAM 00H..2FH, PC) into the image, so the first refresh shows the target
  // as it is. The stop record is only read after a start otherwise; here it
  // is asked for once the reset went through (a failed reset leaves
  // NeedsInit set and nothing is read).
  if (Link->IsOpen() && !Link->NeedsInit) Link->StatePending = 1;
}

// ---------------------------------------------------------------- loading

void TMainForm::CompileLoadModule() {
  QString path;
  if (ChooseModuleFile) {
    path = ChooseModuleFile();
  } else {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DlgOpenModule"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // SDCC writes Intel HEX as .ihx.
    dialog.setNameFilters({QStringLiteral("*.OMF"), QStringLiteral("*.HEX *.IHX"), QStringLiteral("*.BIN"),
                           QStringLiteral("*.OBJ *.O"), QStringLiteral("*.*")});
    // The dialog comes back where the last load was chosen, with its filter.
    if (!LoadDialogState.Folder.isEmpty()) dialog.setDirectory(LoadDialogState.Folder);
    if (!LoadDialogState.Filter.isEmpty()) dialog.selectNameFilter(LoadDialogState.Filter);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      path = dialog.selectedFiles().first();
      LoadDialogState = {QFileInfo(path).absolutePath(), dialog.selectedNameFilter()};
    }
  }
  if (!path.isEmpty()) LoadProgram(path);
}

void TMainForm::LoadProgram(const QString& fileName, TLoadOrigin origin) {
  // The debug window is rebuilt on the new program.
  if (TWinDebug* debug = DebugWindow()) delete debug->Frame();
  // No breakpoint survives a load; the target starts from reset.
  Breakpoints->Clear();
  Link->ResetTarget();
  // The load says once what happened; a failure is never reported as a
  // success, and a cancelled binary load says nothing.
  const TLoadResult result = Program->LoadFile(QDir::toNativeSeparators(fileName).toStdString());
  if (!result.Message.empty()) UserHost->ShowMessage(result.Message);
  // A plain load says it loaded; a load after a build says, offline, that
  // the build went through.
  if (result.Outcome == TLoadOutcome::Loaded)
    UserHost->ShowMessage(origin == TLoadOrigin::Build && !Link->IsOpen() ? "编译、连接成功" : "装 载 完 毕");
  if (Link->IsOpen()) RefreshAfterStop();
  for (TMdiChild* child : ChildWindows()) child->update();
  // A new debug window on the first module that has source text.
  auto* debug = qobject_cast<TWinDebug*>(ShowView(TViewKind::Debug));
  const auto first = std::find_if(Program->Modules.begin(), Program->Modules.end(),
                                  [](const auto& module) { return !module->SourceLines.empty(); });
  if (debug && first != Program->Modules.end()) debug->ShowModuleSource(first->get());
  // C programs are stepped by source line.
  const bool hasC = std::any_of(Program->Modules.begin(), Program->Modules.end(),
                                [](const auto& module) { return module->SourceType == stC; });
  if (hasC) Action(QStringLiteral("ADebugUseInterrupt"))->setChecked(true);
  UpdateActions();
}

}  // namespace wb51
