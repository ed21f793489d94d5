// The frame's execution, link and loading commands.
#include <QAction>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QStringList>
#include <algorithm>

#include "build/Option.h"
#include "link/DlgEmluatorMode.h"
#include "link/DlgSelectPort.h"
#include "link/Port.h"
#include "objcode/Omf.h"
#include "shell/MainForm.h"
#include "shell/ViewPlaceholders.h"
#include "target/Disassembler.h"
#include "views/DlgInputNum.h"

namespace wb51 {

namespace {
bool IsCallOpcode(uint8_t op) { return (op & 0x1F) == 0x11 || op == 0x12; }
}  // namespace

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
    if (TWinDebug* debug = DebugWindow()) debug->RepaintView();
  });
  on("ADebugReset", [this] { DebugReset(); });
  on("ADebugResetRun", [this] { DebugResetRun(); });
  on("ADebugStop", [this] { DebugStop(); });
  on("ADebugHalt", [this] { Link->StopTarget(); });
  on("ADebugSetPC", [this] { DebugSetPC(); });
  on("ADebugSetCurPC", [this] { DebugSetCurPC(); });
}

// ---------------------------------------------------------------- refresh

void TMainForm::RefreshAfterStop() {
  Link->ReadState();
  for (TMdiChild* child : ChildWindows())
    if (child->ViewKind() >= 0 && child->ViewKind() != ViewDebug && child->ViewKind() != ViewCLMsg)
      child->RefreshFromTarget();
}

void TMainForm::ShowPCInDebug() {
  if (TWinDebug* debug = DebugWindow()) debug->RepaintView();
}

void TMainForm::RepaintViews() {
  for (TMdiChild* child : ChildWindows())
    if (child->ViewKind() >= 0) child->RepaintView();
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
  return debug && debug->ViewMode() == 0 && Action(QStringLiteral("ADebugUseInterrupt"))->isChecked();
}

// ---------------------------------------------------------------- execution

void TMainForm::DebugRun() {
  CpuImage->SnapshotState(*Previous);
  Link->SetBreakpoints(Breakpoints.get());
  Link->RunTarget();
  RefreshSequence();
}

void TMainForm::DebugRunToAddress() {
  // The dialog keeps its last value as the preset.
  const std::optional<uint32_t> address =
      AskNumberWithLabels("运行到指定地址", static_cast<uint32_t>(InputNumDialog->Value()));
  if (!address) return;
  CpuImage->SnapshotState(*Previous);
  TLongIntList list;
  list.Add(static_cast<int32_t>(*address));
  Link->SetBreakpoints(&list);
  Link->RunTarget();
  RefreshSequence();
}

void TMainForm::DebugRunToCursor() {
  const int caret = DebugCaretAddress();
  if (caret < 0) return;
  CpuImage->SnapshotState(*Previous);
  TLongIntList list;
  list.Add(caret);
  Link->SetBreakpoints(&list);
  Link->RunTarget();
  RefreshSequence();
}

void TMainForm::DebugStep() {
  CpuImage->SnapshotState(*Previous);
  if (LineBreakpointMode() && !Program->LineAddrs.Empty()) {
    Link->SetBreakpoints(&Program->LineAddrs);
    Link->RunTarget();
  } else {
    Link->StepTarget();
  }
  RefreshSequence();
}

bool TMainForm::SourceLineHasCall(const TLongIntList& lines, uint16_t pc, uint16_t end) const {
  int i = 0;
  while (i < lines.Count() && lines[i] < static_cast<int32_t>(pc)) ++i;
  if (i >= lines.Count()) return false;
  if (lines[i] == pc) ++i;
  int32_t next = end;
  for (; i < lines.Count(); ++i)
    if (lines[i] != -1) {
      next = lines[i];
      break;
    }
  if (static_cast<int32_t>(pc) >= next) return false;
  for (int32_t a = pc; a < next && a <= 0xFFFF; a += InstructionLength[CpuImage->Code[a]])
    if (IsCallOpcode(CpuImage->Code[a])) return true;
  return false;
}

void TMainForm::DebugStepOver() {
  CpuImage->SnapshotState(*Previous);
  TLongIntList temporary;
  bool done = false;
  const uint16_t pc = CpuImage->PC;
  if (LineBreakpointMode()) {
    const TModuleFunc found = Program->FindModuleFunc(pc);
    if (found.Module) {
      const uint16_t begin = found.Func ? found.Func->CodeBegin : found.Module->CodeBegin;
      const uint16_t end = found.Func ? found.Func->CodeEnd : found.Module->CodeEnd;
      if (SourceLineHasCall(found.Module->Lines, pc, end)) {
        for (int32_t address : found.Module->Lines)
          if (address != -1 && address >= begin && address <= end) temporary.Add(address);
        if (!temporary.Empty()) {
          Link->SetBreakpoints(&temporary);
          Link->RunTarget();
          done = true;
        }
      }
    }
    if (!done && !Program->LineAddrs.Empty()) {
      Link->SetBreakpoints(&Program->LineAddrs);
      Link->RunTarget();
      done = true;
    }
  }
  if (!done) {
    const uint8_t op = CpuImage->Code[pc];
    if (!IsCallOpcode(op)) {
      Link->StepTarget();
    } else {
      temporary.Add(static_cast<uint16_t>(pc + (op == 0x12 ? 3 : 2)));
      Link->SetBreakpoints(&temporary);
      Link->RunTarget();
    }
  }
  RefreshSequence();
}

void TMainForm::DebugAutoStep(bool over) {
  SetAutoStepActive(true);
  while (Link && Link->AutoStep.Active && !Closing) {
    UserHost->ProcessMessages();
    if (!Link || !Link->AutoStep.Active || Closing) break;
    if (over)
      DebugStepOver();
    else
      DebugStep();
  }
}

void TMainForm::DebugSetClearBreakPoint() {
  const int caret = DebugCaretAddress();
  if (caret < 0) return;
  if (Breakpoints->IndexOf(caret) < 0)
    Breakpoints->Add(caret);
  else
    Breakpoints->Remove(caret);
  if (TWinDebug* debug = DebugWindow()) debug->RepaintView();
}

void TMainForm::DebugReset() {
  TWinDebug* debug = DebugWindow();
  const int mode = debug ? debug->ViewMode() : 2;
  Link->StopTarget();
  Link->ResetTarget();
  RefreshAfterStop();
  ShowPCInDebug();
  if ((debug = DebugWindow())) debug->SetViewMode(mode);
  RepaintViews();
}

void TMainForm::DebugResetRun() {
  Link->ResetTarget();
  Link->RunTarget();
  RefreshSequence();
}

void TMainForm::DebugStop() {
  Link->StopTarget();
  TWinDebug* debug = DebugWindow();
  if (!debug || debug->ViewMode() != 0) return;
  // In source view the PC moves back to the start of the line it is in.
  Link->ReadState();
  const TLongIntList& lines = Program->LineAddrs;
  if (lines.Empty()) return;
  const int32_t pc = CpuImage->PC;
  int best = -1;
  int32_t bestDistance = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const int32_t distance = pc - lines[i];
    if (distance >= 0 && distance < 65535 && (best < 0 || distance < bestDistance)) {
      best = i;
      bestDistance = distance;
    }
  }
  CpuImage->PC = static_cast<uint16_t>(lines[best < 0 ? 0 : best]);
}

void TMainForm::DebugSetPC() {
  const std::optional<uint32_t> value = AskNumberWithLabels("设置PC", CpuImage->PC);
  if (!value) return;
  CpuImage->PC = static_cast<uint16_t>(*value);
  ShowPCInDebug();
  RepaintViews();
}

void TMainForm::SetPCFromExperiment(uint16_t entry) {
  CpuImage->PC = entry;
  ShowPCInDebug();
  RepaintViews();
}

void TMainForm::DebugSetCurPC() {
  const int caret = DebugCaretAddress();
  if (caret < 0) return;
  CpuImage->PC = static_cast<uint16_t>(caret);
  ShowPCInDebug();
  RepaintViews();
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
  if (SelectPortDialog->Execute(Options->Emulator) && Options->Emulator.PortChoice != before) Link->OpenPort();
}

void TMainForm::OptionReConnect() {
  Link->OpenPort();
  Link->ResetTarget();
  RefreshSequence();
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
    dialog.setNameFilters({QStringLiteral("*.OMF"), QStringLiteral("*.HEX"), QStringLiteral("*.BIN"),
                           QStringLiteral("*.OBJ *.O"), QStringLiteral("*.*")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (!path.isEmpty()) LoadProgram(path);
}

void TMainForm::LoadProgram(const QString& fileName) {
  // The debug window is rebuilt on the new program.
  if (TWinDebug* debug = DebugWindow()) delete debug->Frame();
  Breakpoints->Clear();
  Link->ResetTarget();
  try {
    Program->LoadFile(fileName.toStdString());
  } catch (const TFileError& error) {
    UserHost->ShowMessage(error.what());
  }
  UserHost->ShowMessage(Link->IsOpen() ? "装 载 完 毕" : "编译、连接成功");
  if (Link->IsOpen()) RefreshAfterStop();
  for (TMdiChild* child : ChildWindows()) child->update();
  ShowView(ViewDebug);
  const bool hasC = std::any_of(Program->Modules.begin(), Program->Modules.end(),
                                [](const auto& module) { return module->SourceType == stC; });
  if (hasC) Action(QStringLiteral("ADebugUseInterrupt"))->setChecked(true);
  RepaintViews();
}

}  // namespace wb51
