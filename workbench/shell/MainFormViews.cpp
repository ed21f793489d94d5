// The frame's data and code views and the commands around them: the
// register, memory and variable windows created on the frame's objects;
// the module browser (浏览模块 and the 浏览 tool button) and the hidden load
// information; 增加变量; 浏览断点; 输出列表文件; 保存程序区 and 保存数据区;
// the register manager and the built-in register set, after which the
// register window is created anew through a posted request.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <algorithm>

#include "common/HexText.h"
#include "link/Port.h"
#include "mcu/ListingFile.h"
#include "mcu/MemoryFile.h"
#include "objcode/DlgBrowseModule.h"
#include "objcode/DlgLoadInfo.h"
#include "objcode/Omf.h"
#include "shell/MainForm.h"
#include "views/DlgBrowseBreakPoint.h"
#include "views/DlgInputNum.h"
#include "views/DlgOutList.h"
#include "views/DlgRegistorMange.h"
#include "views/WinDebug.h"
#include "views/WinMemory.h"
#include "views/WinRegist.h"
#include "views/WinVariable.h"

namespace wb51 {

namespace {

QString Hex4Text(unsigned value) { return QString::asprintf("%.4X", value & 0xFFFFu); }

}  // namespace

void TMainForm::CreateViewDialogs() {
  BrowseModuleDialog = new TDlgBrowseModule(this);
  LoadInfoDialog = new TDlgLoadInfo(this);
  BreakpointDialog = new TDlgBrowseBreakPoint(*Program, *this, this);
  // An added breakpoint is preset with the number dialog's last value.
  BreakpointDialog->AddPreset = [this] { return static_cast<uint32_t>(InputNumDialog->Value()); };
  OutListDialog = new TDlgOutList(this);
  RegisterManagerDialog = new TDlgRegistorMange(this);
  RegisterManagerDialog->SetHost(UserHost);

  AskText = [this](const QString& caption, const QString& prompt, const QString& initial) -> std::optional<QString> {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DlgInputText"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  };
  ChooseSaveFile = [this] {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DlgSaveFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QDir::currentPath());
    dialog.setNameFilters({QStringLiteral("*.bin"), QStringLiteral("*.lst"), QStringLiteral("*.*")});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
  ConnectViewHandlers();
}

void TMainForm::ConnectViewHandlers() {
  auto on = [this](const char* name, auto handler) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
  };
  on("ACompileBrowseModule", [this] { BrowseModules(); });
  on("ACompileLoadFileInfo", [this] { ShowLoadInfo(); });
  on("ADebugAddValue", [this] { AddWatch(); });
  on("ADebugBrowseBreakPoint", [this] { BrowseBreakpoints(); });
  on("AFileOutList", [this] { OutputListFile(); });
  // The two save commands share one handler, told apart by their tag.
  for (const char* name : {"AFileSaveROM", "AFileSaveRAM"}) {
    QAction* action = Action(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, action] { SaveMemory(action->data().toInt()); });
  }
  // After the emulator was initialised, memory windows showing program
  // memory read it again.
  Link->TargetWasReset = [this, before = Link->TargetWasReset] {
    if (before) before();
    for (TMdiChild* child : ChildWindows())
      if (auto* memory = qobject_cast<TWinMemory*>(child)) memory->TargetWasReset();
  };
}

void TMainForm::UpdateViewCommands() {
  const bool loaded = !Program->FileName.empty();
  Action(QStringLiteral("ACompileBrowseModule"))->setEnabled(loaded);
  Action(QStringLiteral("ACompileLoadFileInfo"))->setEnabled(loaded);
}

std::optional<uint32_t> TMainForm::AskValue(const std::string& caption, uint32_t initial) {
  NumberInputShowsLabels = false;
  return UserHost->AskNumber(caption, initial);
}

// ---------------------------------------------------------------- windows

TMdiChild* TMainForm::CreateDataView(TViewKind kind) {
  switch (kind) {
    case TViewKind::Regist: {
      auto* regist = new TWinRegist(*this, {*CpuImage, *Previous, *Link, *this});
      connect(regist, &TWinRegist::ManageRequested, this, &TMainForm::ManageRegisters);
      connect(regist, &TWinRegist::ReloadRequested, this, &TMainForm::ReloadDefaultRegisters);
      connect(regist, &TWinRegist::PCChanged, this, [this] {
        if (TWinDebug* debug = DebugWindow()) debug->RepaintGutter();
      });
      return regist;
    }
    case TViewKind::Memory1:
    case TViewKind::Memory2: {
      auto* memory = new TWinMemory(*this, {*CpuImage, *Previous, *Link, *this}, kind == TViewKind::Memory2 ? 2 : 1);
      connect(memory, &TWinMemory::CodeChanged, this, [this] {
        if (TWinDebug* debug = DebugWindow()) debug->RepaintText();
      });
      return memory;
    }
    case TViewKind::Variable: {
      TVariableWindowContext context{*Program, *CpuImage, *Link,
                                     [this](const QString& caption, const QString& prompt) {
                                       return AskText ? AskText(caption, prompt, QString()) : std::nullopt;
                                     },
                                     // The debugging form of the lines goes with the load-information command.
                                     [this] { return Action(QStringLiteral("ACompileLoadFileInfo"))->isVisible(); }};
      return new TWinVariable(*this, context);
    }
    default:
      return nullptr;
  }
}

void TMainForm::RecreateRegisterWindow() {
  if (TMdiChild* regist = View(TViewKind::Regist))
    if (QMdiSubWindow* frame = regist->Frame()) frame->close();
  PostReopenRegisterWindow();
}

void TMainForm::ManageRegisters() {
  if (!RegisterManagerDialog->Execute(CpuImage->RegisterDefs)) return;
  RegisterManagerDialog->Working().Apply(*CpuImage, *Previous);
  RecreateRegisterWindow();
}

void TMainForm::ReloadDefaultRegisters() {
  CpuImage->LoadDefaultRegisters();
  Previous->LoadDefaultRegisters();
  RecreateRegisterWindow();
}

// ---------------------------------------------------------------- commands

void TMainForm::BrowseModules() {
  if (Program->FileName.empty()) return;
  TWinDebug* debug = DebugWindow();
  if (!BrowseModuleDialog->Execute(*Program, debug ? debug->CurrentModule() : nullptr)) return;
  // The debug window shows the chosen module from its first line (none
  // when no entry was selected: it falls back to disassembly).
  if ((debug = DebugWindow())) debug->ShowModule(BrowseModuleDialog->SelectedModule());
}

void TMainForm::ShowLoadInfo() {
  if (Program->FileName.empty()) return;
  LoadInfoDialog->Execute(*Program);
}

void TMainForm::AddWatch() {
  if (auto* variables = qobject_cast<TWinVariable*>(ShowView(TViewKind::Variable))) variables->AddName();
}

void TMainForm::BrowseBreakpoints() {
  if (!BreakpointDialog->Execute(*Breakpoints)) return;
  Breakpoints->Clear();
  for (int32_t address : BreakpointDialog->Working()) Breakpoints->Add(address);
  // The emulator learns the new set at the next run.
  if (TWinDebug* debug = DebugWindow()) debug->RepaintGutter();
}

void TMainForm::OutputListFile() {
  const QString path = ChooseSaveFile ? ChooseSaveFile() : QString();
  if (path.isEmpty()) return;
  if (!OutListDialog->Execute(Program->CodeBegin, Program->CodeEnd)) return;
  const uint16_t start = OutListDialog->RangeStart();
  const uint16_t end = OutListDialog->RangeEnd();
  // The code comes from the emulator first (the whole 64 KB in two reads),
  // with the bytes of an instruction that runs past the end.
  const QString shown = QDir::toNativeSeparators(path);
  if (end >= start && Link->IsOpen() &&
      !ReadTargetRange(*Link, TMemoryArea::Code, start, static_cast<uint16_t>(std::min(end + 2, 0xFFFF)))) {
    // A listing of the host image would show code the emulator may not hold.
    UserHost->ShowMessage("不能从仿真器读出程序存储区，列表文件没有生成：" + shown.toStdString());
    return;
  }
  const std::vector<std::string> lines = ListingLines(CpuImage->Code, start, end, OutListDialog->Columns());
  std::string error;
  if (!WriteListingFile(path.toStdString(), lines, &error)) {
    UserHost->ShowMessage("不能保存文件：" + shown.toStdString() + "\n" + error);
    return;
  }
  UserHost->ShowMessage("列表文件已经生成");
}

void TMainForm::SaveMemory(int tag) {
  const TMemoryArea area = tag == 0 ? TMemoryArea::Code : TMemoryArea::XData;
  const QString path = ChooseSaveFile ? ChooseSaveFile() : QString();
  if (path.isEmpty() || !AskText) return;
  const QString caption = QStringLiteral("输入16进制数据");
  const std::optional<QString> from = AskText(caption, QStringLiteral("开始地址："), Hex4Text(Program->CodeBegin));
  if (!from) return;
  const std::optional<QString> to = AskText(caption, QStringLiteral("终止地址："), Hex4Text(Program->CodeEnd));
  if (!to) return;
  // Characters that are no hexadecimal digits count 0 (12G4 is 1204H).
  const auto start = static_cast<uint16_t>(HexToInt(from->toStdString()));
  const auto end = static_cast<uint16_t>(HexToInt(to->toStdString()));
  // The range is read from the emulator first, the whole 64 KB too (in two
  // reads): a file of 0000 to FFFF never holds stale bytes of the host image.
  const QString shown = QDir::toNativeSeparators(path);
  switch (SaveTargetRange(*Link, *CpuImage, area, start, end, path.toStdString())) {
    case TSaveResult::Saved:
      UserHost->ShowMessage("文件：" + shown.toStdString() + "已经保存完毕");
      break;
    case TSaveResult::CannotCreate:
    case TSaveResult::WriteFailed:
      // A write that failed is not reported as saved.
      UserHost->ShowMessage("不能保存文件：" + shown.toStdString());
      break;
    case TSaveResult::ReadFailed:
      // Saving the host image instead would pass stale bytes off as the
      // emulator's memory.
      UserHost->ShowMessage("不能从仿真器读出要保存的存储区，文件没有保存：" + shown.toStdString());
      break;
  }
}

}  // namespace wb51
