// The debug window and the execution commands in the real main window
// (offscreen): loading HEX and OMF programs, the three view modes,
// following the PC, breakpoints in the gutter, disassembly scrolling,
// stepping by line and over calls, Stop during a long run (offline and
// against the ice51 stand-in) and closing the workbench during a run.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>

#include "link/Port.h"
#include "mcu/Disassembler.h"
#include "objcode/Omf.h"
#include "platform/AppPaths.h"
#include "platform/QtHost.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "support/OmfWriter.h"
#include "views/WinDebug.h"
#include "workbench/shell/FrameBench.h"

using namespace wb51;

namespace {

// A listing line as the assembler writes it: address, code bytes, line number, text.
std::string ListingLine(const std::string& addr, const std::string& bytes, int line, const std::string& text) {
  std::string s(29, ' ');
  s.replace(0, addr.size(), addr);
  s.replace(5, bytes.size(), bytes);
  const std::string number = std::to_string(line);
  s.replace(19, 5, std::string(5 - number.size(), ' ') + number);
  return s + text + "\r\n";
}

// The frame at a fixed size, with the debug window and the test program at hand.
struct TBench : test::TFrameBench {
  explicit TBench(TMainForm::TPortDialog port = TMainForm::TPortDialog::Cancel)
      : TFrameBench(port, /*defaultViews=*/false, QSize(900, 700)) {}
  TWinDebug* Debug() const { return Form->DebugWindow(); }
  TDebugViewModel& Model() const { return Debug()->ViewModel(); }

  // main.c (module MAIN, function main, 0100H..0107H):
  //   3  a = 1;    0100 MOV A,#1
  //   4  f();      0102 LCALL 0200
  //   5  a++;      0105 INC A
  //   6  for (;;)  0106 SJMP 0106
  // UTIL.LST (module UTIL, assembler, 0200H..0202H): INC A; INC A; RET.
  QString WriteProgram() {
    WriteFile(QStringLiteral("main.c"),
              "void main(void)\r\n{\r\n  a = 1;\r\n  f();\r\n  a++;\r\n  for (;;)\r\n    ;\r\n}\r\n");
    const std::string listing = ListingLine("0200", "04", 1, "F:  INC A") + ListingLine("0201", "04", 2, "    INC A") +
                                ListingLine("0202", "22", 3, "    RET") + ListingLine("", "", 4, "    END");
    WriteFile(QStringLiteral("UTIL.LST"), QByteArray::fromStdString(listing));
    test::TOmfWriter w;
    w.ModuleHeader("PROG")
        .BeginModule("MAIN")
        .SourceName("main.c")
        .BeginProc("main")
        .Content(0x0100, {0x74, 0x01, 0x12, 0x02, 0x00, 0x04, 0x80, 0xFE})
        .Lines({{0x0100, 3}, {0x0102, 4}, {0x0105, 5}, {0x0106, 6}})
        .EndProc("main")
        .EndModule("MAIN")
        .BeginModule("UTIL")
        .SourceName("UTIL.LST")
        .Content(0x0200, {0x04, 0x04, 0x22})
        .EndModule("UTIL")
        .ModuleEnd("PROG");
    const QString path = Dir.filePath(QStringLiteral("prog.omf"));
    w.Save(path.toStdString());
    return path;
  }

  // Centre of text row r in a paint box.
  QPoint RowPoint(int r, int x = 10) const {
    return QPoint(x, r * Model().LineHeight() + Model().LineHeight() / 2 + 2);
  }
};

// Instruction starts from 0000H up to (not including) end.
QList<int> InstructionStarts(const TCPU& cpu, int end) {
  QList<int> starts;
  for (int a = 0; a < end; a += InstructionLength[cpu.Code[a]]) starts << a;
  return starts;
}

}  // namespace

class DebugWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void loadHexShowsDisassembly();
  void loadOmfShowsTheFirstModuleInSourceView();
  void viewModesAndCaption();
  void followPcKeepsAnOnScreenPcAndLeavesModules();
  void paintedRowsAreReadable();
  void gutterTogglesBreakpoints();
  void caretCommandsAndTheirCaptions();
  void scrollUpOneInstructionAfterAHistoryEntry();
  void stepByLineAndOverACall();
  void instructionLevelStepOverAndReset();
  void popupMenuOrder();
  void stopDuringALongOfflineRun();
  void closingDuringARunIsDeferred();
  void stopDuringARunOnTheEmulator();
  void failedLoadsAreNotReportedAsSuccess();
  void modeCommandsKeepTheModuleShown();
  void wheelOverTheScrollBarScrollsByLines();
  void gutterRightClickOpensThePopup();
  void caretStaysOnARowAfterAResize();
  void stopInsideALineReturnsToItsStart();
  void resetAndRunComparesWithTheStateBefore();
  void autoStepOverSkipsCalls();
};

void DebugWindowTest::loadHexShowsDisassembly() {
  TBench b;
  b.Form->BreakpointTable().Add(0x1234);
  const QString hex = b.WriteFile(QStringLiteral("prog.hex"), ":03010000740104E3\r\n:00000001FF\r\n");
  b.Form->ChooseModuleFile = [&] { return hex; };
  b.A("ACompileLoadModule")->trigger();
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("装 载 完 毕")}));  // a plain load says it loaded
  QVERIFY(b.Form->BreakpointTable().Empty());
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0100));
  QVERIFY(b.Debug());
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Disasm);
  QCOMPARE(b.Debug()->windowTitle(), QStringLiteral("反汇编调试"));
  QVERIFY(!b.A("ADebugUseInterrupt")->isChecked());
  // Source view without any module falls back to disassembly.
  b.Debug()->WindowAction(QStringLiteral("ACDebugSource"))->trigger();
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Disasm);
  // Following the PC brings 0100H into view.
  b.Form->ShowPCInDebug();
  QCOMPARE(b.Model().TopAddress(), 0x0100);
  QCOMPARE(b.Model().RowText(0), QString::fromStdString(Disassemble(b.Form->Cpu(), 0x0100).Text).toStdString());
}

void DebugWindowTest::loadOmfShowsTheFirstModuleInSourceView() {
  TBench b;
  const QString omf = b.WriteProgram();
  b.Form->ShowView(TViewKind::Debug);
  QPointer<TWinDebug> old = b.Debug();
  b.Form->LoadProgram(omf);
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("装 载 完 毕")}));  // a plain load says it loaded
  QVERIFY(old.isNull());  // the old window was closed, a new one opened
  QVERIFY(b.Debug());
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Source);
  QCOMPARE(b.Debug()->windowTitle(), QStringLiteral("当前模块：MAIN"));
  QCOMPARE(b.Model().RowText(2), std::string("  a = 1;"));
  QCOMPARE(b.Model().Row(2), (TDebugRow{3, 0x0100}));
  QVERIFY(b.A("ADebugUseInterrupt")->isChecked());  // a C module was loaded
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0100));
}

void DebugWindowTest::failedLoadsAreNotReportedAsSuccess() {
  TBench b;
  const QString missingOmf = b.Dir.filePath(QStringLiteral("missing.omf"));
  const QString unknownType = b.WriteFile(QStringLiteral("notes.txt"), "x");
  const QString bigBin = b.WriteFile(QStringLiteral("big.bin"), QByteArray(65536, 0));
  const struct {
    QString File;
    QString Message;
  } cases[] = {
      {missingOmf, QStringLiteral("不能打开文件：") + QDir::toNativeSeparators(missingOmf)},
      {unknownType, QStringLiteral("文件类型没有定义")},
      {bigBin, QStringLiteral("文件太大，不能装入")},
  };
  for (const auto& c : cases) {
    b.Host.ClearTranscript();
    b.Host.QueueNumber(0);  // start address of a binary image
    b.Form->LoadProgram(c.File);
    // The failure is the last thing said, and nothing claims success.
    QVERIFY(!b.Host.Transcript().isEmpty());
    QCOMPARE(b.Host.Transcript().last(), c.Message);
    QVERIFY(!b.Host.Transcript().contains(QStringLiteral("编译、连接成功")));
    QVERIFY(b.Debug());  // the rest of the sequence still ran
  }
}

void DebugWindowTest::viewModesAndCaption() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TWinDebug* d = b.Debug();
  d->WindowAction(QStringLiteral("ACDebugMix"))->trigger();
  QCOMPARE(d->ViewMode(), TViewMode::Mixed);
  QVERIFY(d->WindowAction(QStringLiteral("ACDebugMix"))->isChecked());
  QVERIFY(!d->WindowAction(QStringLiteral("ShowFromPC"))->isEnabled());
  QCOMPARE(b.Model().Row(2), (TDebugRow{3, -1}));
  QCOMPARE(b.Model().Row(3), (TDebugRow{-1, 0x0100}));
  QCOMPARE(b.Model().RowColour(2), TRowColour::MixedSource);
  d->WindowAction(QStringLiteral("ACDebugASM"))->trigger();
  QCOMPARE(d->ViewMode(), TViewMode::Disasm);
  QCOMPARE(d->windowTitle(), QStringLiteral("反汇编调试"));
  QVERIFY(d->WindowAction(QStringLiteral("ShowFromPC"))->isEnabled());
  QCOMPARE(b.Model().TopAddress(), 0x0100);  // the code of the top source line with code
  d->WindowAction(QStringLiteral("ACDebugSource"))->trigger();
  QCOMPARE(d->ViewMode(), TViewMode::Source);
  // The window's edit menu merges into the frame while it is active.
  QVERIFY(d->MergeMenus().size() == 1);
  QCOMPARE(d->MergeMenus().first().Menu->title(), QStringLiteral("编辑(&E)"));
  // Painting works in every mode (offscreen grab).
  for (TViewMode mode : {TViewMode::Source, TViewMode::Mixed, TViewMode::Disasm}) {
    d->SetViewMode(mode);
    QVERIFY(!d->grab().isNull());
  }
}

void DebugWindowTest::followPcKeepsAnOnScreenPcAndLeavesModules() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  b.Form->Cpu().PC = 0x0105;
  b.Form->ShowPCInDebug();
  QCOMPARE(b.Model().TopLine(), 0);  // line 5 was on screen
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Source);
  // Into the assembler module: it becomes current in source view.
  b.Form->Cpu().PC = 0x0201;
  b.Form->ShowPCInDebug();
  QCOMPARE(b.Debug()->CurrentModule()->Name, std::string("UTIL"));
  QCOMPARE(b.Model().TopLine(), 1);
  // Outside every module: disassembly, showing the PC.
  b.Host.QueueNumber(0x0300);
  b.A("ADebugSetPC")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0300));
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Disasm);
  QCOMPARE(b.Model().TopAddress(), 0x0300);
  QCOMPARE(b.Model().Row(0).Address, 0x0300);
}

// Screen readers see the painted rows as a list: each row's line number and
// text, its marks (current PC, breakpoint, a line with code) and the caret
// row as the list's value.
void DebugWindowTest::paintedRowsAreReadable() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  b.Form->BreakpointTable().Add(0x0105);
  b.Debug()->PBDebug()->repaint();
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(b.Debug()->PBDebug());
  QVERIFY(rows);
  QCOMPARE(rows->role(), QAccessible::List);
  QCOMPARE(rows->text(QAccessible::Name), QStringLiteral("程序行"));
  QCOMPARE(rows->childCount(), b.Model().BuiltRows());
  QCOMPARE(rows->child(2)->text(QAccessible::Name), QStringLiteral("3 a = 1;"));
  QCOMPARE(rows->child(2)->text(QAccessible::Description), QStringLiteral("当前PC，有代码"));
  QCOMPARE(rows->child(4)->text(QAccessible::Description), QStringLiteral("断点，有代码"));
  QCOMPARE(rows->child(0)->text(QAccessible::Description), QString());
  QTest::mouseClick(b.Debug()->PBDebug(), Qt::LeftButton, {}, b.RowPoint(4));
  QCOMPARE(rows->text(QAccessible::Value), rows->child(4)->text(QAccessible::Name));
}

void DebugWindowTest::gutterTogglesBreakpoints() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  QWidget* gutter = b.Debug()->PBInfo();
  b.Form->BreakpointTable().Add(0x0200);
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(2));  // line 3, 0100H
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(4));  // line 5, 0105H
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0200, 0x0100, 0x0105}));
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(2));
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0200, 0x0105}));
  // Rows without an address: a line without code, a row below the text.
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(0));
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(12));
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0200, 0x0105}));
  // ... nor by the command on a caret row without code.
  QTest::mouseClick(b.Debug()->PBDebug(), Qt::LeftButton, {}, b.RowPoint(1));
  b.Form->UpdateActions();
  QVERIFY(!b.A("ADebugSetClearBreakPoint")->isEnabled());
  b.A("ADebugSetClearBreakPoint")->trigger();
  QCOMPARE(b.Form->BreakpointTable().Count(), 2);
  // In mixed view a source row refuses, an instruction row takes it.
  b.Debug()->SetViewMode(TViewMode::Mixed);
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(2));
  QCOMPARE(b.Form->BreakpointTable().Count(), 2);
  QTest::mouseClick(gutter, Qt::LeftButton, {}, b.RowPoint(3));
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0200, 0x0105, 0x0100}));
  b.Form->UpdateActions();
  b.A("ADebugClearAllBreakPoint")->trigger();
  QVERIFY(b.Form->BreakpointTable().Empty());
}

void DebugWindowTest::caretCommandsAndTheirCaptions() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  QTest::mouseClick(b.Debug()->PBDebug(), Qt::LeftButton, {}, b.RowPoint(3));  // line 4, 0102H
  QCOMPARE(b.Debug()->CaretAddress(), 0x0102);
  b.Form->UpdateActions();
  QCOMPARE(b.A("ADebugSetCurPC")->text(), QStringLiteral("PC = 0102H"));
  QVERIFY(b.A("ADebugRunToCursor")->isEnabled());
  b.A("ADebugSetClearBreakPoint")->trigger();
  QCOMPARE(b.Form->BreakpointTable().Items(), (std::vector<int32_t>{0x0102}));
  b.A("ADebugSetCurPC")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0102));
  // Run to cursor ignores the user's breakpoint on the way.
  QTest::mouseClick(b.Debug()->PBDebug(), Qt::LeftButton, {}, b.RowPoint(4));  // line 5, 0105H
  b.Form->BreakpointTable().Add(0x0200);
  b.Form->UpdateActions();
  b.A("ADebugRunToCursor")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0105));
  QCOMPARE(b.Form->Cpu().Sfr(sfr::ACC), uint8_t(2));
  QTest::mouseClick(b.Debug()->PBDebug(), Qt::LeftButton, {}, b.RowPoint(0));
  b.Form->UpdateActions();
  QCOMPARE(b.A("ADebugSetCurPC")->text(), QStringLiteral("PC = 当前地址"));
  QVERIFY(!b.A("ADebugSetCurPC")->isEnabled());
  QVERIFY(!b.A("ADebugRunToCursor")->isEnabled());
}

void DebugWindowTest::scrollUpOneInstructionAfterAHistoryEntry() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  b.Debug()->SetViewMode(TViewMode::Disasm);
  b.Form->Cpu().PC = 0x0105;
  b.Debug()->WindowAction(QStringLiteral("ShowFromPC"))->trigger();
  QCOMPARE(b.Model().TopAddress(), 0x0105);
  QVERIFY(b.Model().AddressHistory().back() == 0x0105);
  QWidget* text = b.Debug()->PBDebug();
  QTest::mouseClick(text, Qt::LeftButton, {}, b.RowPoint(0));
  const QList<int> starts = InstructionStarts(b.Form->Cpu(), 0x0105);
  for (int i = starts.size() - 1; i >= starts.size() - 6; --i) {
    QTest::keyClick(text, Qt::Key_Up);
    QCOMPARE(b.Model().TopAddress(), starts[i]);
    QCOMPARE(b.Debug()->SBVScroll()->value(), starts[i]);
  }
  // Space in disassembly view shows from the PC again.
  QTest::keyClick(text, Qt::Key_Space);
  QCOMPARE(b.Model().TopAddress(), 0x0105);
}

void DebugWindowTest::stepByLineAndOverACall() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  QVERIFY(b.A("ADebugUseInterrupt")->isChecked());
  // Line mode in source view: a step runs to the next line start.
  b.A("ADebugStep")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0102));
  QCOMPARE(b.Form->PreviousState().PC, uint16_t(0x0100));  // snapshot before the step
  // Step over the line with the call: the subroutine runs, the view stays.
  b.Form->UpdateActions();
  QVERIFY(b.A("ADebugStepOver")->isEnabled());
  b.A("ADebugStepOver")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0105));
  QCOMPARE(b.Form->Cpu().Sfr(sfr::ACC), uint8_t(3));
  QCOMPARE(b.Debug()->CurrentModule()->Name, std::string("MAIN"));
  // Back to the call; a single step now enters the assembler module, where
  // step over is not offered in source view.
  b.Form->Cpu().PC = 0x0102;
  b.A("ADebugStep")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0200));
  QCOMPARE(b.Debug()->CurrentModule()->Name, std::string("UTIL"));
  // A module read from its listing (".LST") may be stepped over; one whose
  // source name is an ".ASM" file may not, in source view.
  b.Form->UpdateActions();
  QVERIFY(b.A("ADebugStepOver")->isEnabled());
  b.Form->Omf().Modules[1]->SourceName = "util.asm";
  b.Form->UpdateActions();
  QVERIFY(!b.A("ADebugStepOver")->isEnabled());
  QVERIFY(!b.A("ADebugAutoStepOver")->isEnabled());
  b.Debug()->SetViewMode(TViewMode::Disasm);
  b.Form->UpdateActions();
  QVERIFY(b.A("ADebugStepOver")->isEnabled());
}

void DebugWindowTest::instructionLevelStepOverAndReset() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  b.A("ADebugUseInterrupt")->setChecked(false);
  b.Form->Cpu().PC = 0x0102;
  b.A("ADebugStepOver")->trigger();  // LCALL: runs to 0105H
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0105));
  b.A("ADebugStepOver")->trigger();  // INC A: one step
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0106));
  // Reset keeps the view mode of the debug window.
  b.Debug()->SetViewMode(TViewMode::Mixed);
  b.A("ADebugReset")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0100));
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Mixed);
}

void DebugWindowTest::popupMenuOrder() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  QStringList names;
  for (QAction* a : b.Debug()->PopupMenu()->actions())
    names << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
  QCOMPARE(names, QStringList({"ADebugRun",
                               "ADebugSetCurPC",
                               "ACompileBrowseModule",
                               "-",
                               "ACDebugSource",
                               "ACDebugMix",
                               "ACDebugASM",
                               "-",
                               "SetShowAddr",
                               "ShowFromPC",
                               "-",
                               "ADebugStep",
                               "ADebugStepOver",
                               "ADebugRunToCursor",
                               "ADebugClearAllBreakPoint",
                               "ADebugReset",
                               "ADebugSetPC",
                               "-",
                               "SetPCSoftTest",
                               "SetPCHardTest",
                               "-",
                               "ActionReload"}));
  QMenu* hard = b.Debug()->PopupMenu()->findChild<QMenu*>(QStringLiteral("SetPCHardTest"));
  QVERIFY(hard);
  QCOMPARE(hard->actions().size(), 16);
  hard->actions().at(13)->trigger();  // experiment 15, relay control
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0F00));
  QCOMPARE(b.Debug()->ViewMode(), TViewMode::Disasm);
  QCOMPARE(b.Model().TopAddress(), 0x0F00);
}

void DebugWindowTest::stopDuringALongOfflineRun() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  b.Form->Cpu().PC = 0x0106;  // SJMP $ for ever
  QElapsedTimer timer;
  QTimer::singleShot(150, b.Form.get(), [&] {
    QVERIFY(b.Form->Cpu().Running);
    b.Form->UpdateActions();
    QVERIFY(b.A("ADebugStop")->isEnabled());
    b.A("ADebugStop")->trigger();
  });
  timer.start();
  b.A("ADebugRun")->trigger();
  QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
  QVERIFY(!b.Form->Cpu().Running);
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0106));  // the line start in source view
  QCOMPARE(b.Form->StatusText(2), QStringLiteral("等待状态"));
  // Automatic stepping stops the same way.
  b.Form->Cpu().PC = 0x0100;
  b.A("ADebugUseInterrupt")->setChecked(false);
  QTimer::singleShot(150, b.Form.get(), [&] { b.A("ADebugStop")->trigger(); });
  timer.restart();
  b.A("ADebugAutoStep")->trigger();
  QVERIFY(timer.elapsed() < 1000);
  QVERIFY(!b.Form->AutoStepActive());
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0106));
}

// Stop in source view moves the PC back to the start of the line it stopped
// in: here the target spins at 0108H, inside line 6 (0106H: SJMP 0108H;
// 0108H: SJMP 0108H), never on the line start itself.
void DebugWindowTest::stopInsideALineReturnsToItsStart() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TCPU& cpu = b.Form->Cpu();
  const uint8_t loop[] = {0x80, 0x00, 0x80, 0xFE};
  std::copy(std::begin(loop), std::end(loop), cpu.Code + 0x0106);
  cpu.PC = 0x0106;
  QTimer::singleShot(100, b.Form.get(), [&] { b.A("ADebugStop")->trigger(); });
  b.A("ADebugRun")->trigger();
  QVERIFY(!cpu.Running);
  QCOMPARE(cpu.PC, uint16_t(0x0106));
}

// Reset and run starts from the reset state; its change marks compare with
// the state before the whole command.
void DebugWindowTest::resetAndRunComparesWithTheStateBefore() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TCPU& cpu = b.Form->Cpu();
  cpu.Sfr(sfr::ACC) = 0x55;
  cpu.PC = 0x0106;
  // The run goes on (a reset leaves no breakpoint loaded) until stopped in
  // the closing loop.
  QTimer::singleShot(100, b.Form.get(), [&] { b.A("ADebugStop")->trigger(); });
  b.A("ADebugResetRun")->trigger();
  QVERIFY(!cpu.Running);
  QCOMPARE(cpu.PC, uint16_t(0x0106));
  QCOMPARE(cpu.Sfr(sfr::ACC), uint8_t(4));  // MOV A,#1, INC A twice in UTIL, INC A
  QCOMPARE(b.Form->PreviousState().Sfr(sfr::ACC), uint8_t(0x55));
  QCOMPARE(b.Form->PreviousState().PC, uint16_t(0x0106));
}

// Automatic step over at instruction level runs through the call in one go:
// between its steps the PC is never inside the called routine (automatic
// stepping into it is).
void DebugWindowTest::autoStepOverSkipsCalls() {
  for (const char* command : {"ADebugAutoStepOver", "ADebugAutoStep"}) {
    TBench b;
    b.Form->LoadProgram(b.WriteProgram());
    b.A("ADebugUseInterrupt")->setChecked(false);
    b.Debug()->SetViewMode(TViewMode::Disasm);
    TCPU& cpu = b.Form->Cpu();
    cpu.PC = 0x0100;
    QSet<uint16_t> seen;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      seen << cpu.PC;
      if (cpu.PC == 0x0106) b.A("ADebugStop")->trigger();
    });
    sampler.start(0);
    QTimer::singleShot(3000, b.Form.get(), [&] { b.A("ADebugStop")->trigger(); });
    b.A(command)->trigger();
    sampler.stop();
    QCOMPARE(cpu.PC, uint16_t(0x0106));
    QCOMPARE(seen.contains(0x0201), QString::fromLatin1(command) == QStringLiteral("ADebugAutoStep"));
  }
}

void DebugWindowTest::closingDuringARunIsDeferred() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  // The debug window closed while a run started from its pop-up menu waits:
  // the menu outlives the wait, the refresh finds no debug window.
  b.Form->Cpu().PC = 0x0106;
  QPointer<QMenu> popup = b.Debug()->PopupMenu();
  QTimer::singleShot(100, b.Form.get(), [&] {
    delete b.Debug()->Frame();
    QTimer::singleShot(50, b.Form.get(), [&] { b.A("ADebugStop")->trigger(); });
  });
  popup->actions().first()->trigger();  // ADebugRun
  QVERIFY(!b.Debug());
  QVERIFY(!b.Form->Cpu().Running);
  QTRY_VERIFY(popup.isNull());

  // Closing the workbench during a run.
  b.Form->ShowView(TViewKind::Debug);
  b.Form->Cpu().PC = 0x0106;
  QTimer::singleShot(100, b.Form.get(), [&] { b.Form->close(); });
  b.A("ADebugRun")->trigger();
  QVERIFY(!b.Form->Cpu().Running);
  QTRY_VERIFY(!b.Form->isVisible());
  // The same while automatic stepping.
  b.Form->show();
  QTimer::singleShot(100, b.Form.get(), [&] { b.Form->close(); });
  b.A("ADebugAutoStep")->trigger();
  QVERIFY(!b.Form->AutoStepActive());
  QTRY_VERIFY(!b.Form->isVisible());
}

void DebugWindowTest::stopDuringARunOnTheEmulator() {
#ifndef ICE51_EXE
  QSKIP("ice51 is not built on this platform");
#else
  test::TIceProcess ice;
  QVERIFY(ice.Started());
  QTRY_VERIFY(QFileInfo(ice.Link).isSymLink());
  {
    TBench b(TMainForm::TPortDialog::Accept);
    QVERIFY(b.Form->Port().IsOpen());
    b.Form->LoadProgram(b.WriteProgram());
    QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("装 载 完 毕")}));
    QCOMPARE(b.Debug()->ViewMode(), TViewMode::Source);
    // Disassembly reads the code it shows from the emulator, once per block.
    b.Form->Cpu().CodeCacheMap.MarkCodeBlocks(0, 65535, 0);
    std::fill(b.Form->Cpu().Code + 0x0100, b.Form->Cpu().Code + 0x0108, uint8_t(0xA5));
    b.Debug()->WindowAction(QStringLiteral("ACDebugASM"))->trigger();
    QCOMPARE(b.Model().TopAddress(), 0x0100);
    QCOMPARE(b.Form->Cpu().Code[0x0102], uint8_t(0x12));
    QVERIFY(b.Form->Cpu().CodeCacheMap.CodeBlocksValid(0x0100, 7));
    QCOMPARE(b.Model().RowText(1).substr(19), std::string("LCALL 0200H"));
    b.Debug()->SetViewMode(TViewMode::Source);
    // Step over the call on the emulator.
    b.Form->Cpu().PC = 0x0102;
    b.A("ADebugStepOver")->trigger();
    QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0105));
    // A run that never ends, stopped from the user interface.
    b.Form->Cpu().PC = 0x0106;
    QElapsedTimer timer;
    QTimer::singleShot(200, b.Form.get(), [&] { b.A("ADebugStop")->trigger(); });
    timer.start();
    b.A("ADebugRun")->trigger();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!b.Form->Cpu().Running);
    QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0106));
    QCOMPARE(b.Host.Transcript().size(), 1);  // no link trouble reported
  }
  QVERIFY(ice.Stop());
#endif
}

// The mode commands change the mode only: the module shown stays, whether
// the PC lies in no module at all (after a reset) or in another one.
void DebugWindowTest::modeCommandsKeepTheModuleShown() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TWinDebug* d = b.Debug();
  for (uint16_t pc : {uint16_t(0x0000), uint16_t(0x0201)}) {
    b.Form->Cpu().PC = pc;
    for (const char* mode : {"ACDebugMix", "ACDebugSource", "ACDebugASM", "ACDebugSource"}) {
      d->WindowAction(QString::fromLatin1(mode))->trigger();
      QCOMPARE(d->CurrentModule()->Name, std::string("MAIN"));
    }
    QCOMPARE(d->ViewMode(), TViewMode::Source);
    QCOMPARE(b.Model().TopLine(), 0);
  }
}

// The wheel over the vertical scroll bar moves the disassembly by lines and
// leaves no dragged-thumb state behind (the caption stays the mode's).
void DebugWindowTest::wheelOverTheScrollBarScrollsByLines() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TWinDebug* d = b.Debug();
  d->SetViewMode(TViewMode::Disasm);
  b.Model().ShowFrom(0x0100);
  QWheelEvent down(QPointF(5, 5), d->SBVScroll()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(d->SBVScroll(), &down);
  QCOMPARE(b.Model().TopAddress(), 0x0106);  // past three instructions: MOV, LCALL, INC
  QVERIFY(!b.Model().ThumbMoved());
  QCOMPARE(d->windowTitle(), QStringLiteral("反汇编调试"));
  QCOMPARE(d->SBVScroll()->value(), 0x0106);
  QTest::keyClick(d->PBDebug(), Qt::Key_Up);
  QCOMPARE(b.Model().TopAddress(), 0x0105);
}

void DebugWindowTest::gutterRightClickOpensThePopup() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TWinDebug* d = b.Debug();
  QVERIFY(!d->PopupMenu()->isVisible());
  QTest::mouseClick(d->PBInfo(), Qt::RightButton, {}, b.RowPoint(2));
  QVERIFY(d->PopupMenu()->isVisible());
  QVERIFY(b.Form->BreakpointTable().Empty());  // the right button sets no breakpoint
  d->PopupMenu()->close();
}

// A caret left below the last row by a smaller window is brought back onto
// a row, so run-to-cursor keeps an address.
void DebugWindowTest::caretStaysOnARowAfterAResize() {
  TBench b;
  b.Form->LoadProgram(b.WriteProgram());
  TWinDebug* d = b.Debug();
  d->SetViewMode(TViewMode::Disasm);
  b.Model().ShowFrom(0x0100);
  QTest::mouseClick(d->PBDebug(), Qt::LeftButton, {}, b.RowPoint(10));
  QCOMPARE(b.Model().CaretRow(), 10);
  d->Frame()->resize(d->Frame()->width(), 120);
  QApplication::processEvents();
  d->PBDebug()->grab();  // paints
  QVERIFY(b.Model().CaretRow() <= b.Model().GutterRowCount());
  QVERIFY(b.Model().CaretAddress() >= 0);
  b.Form->UpdateActions();
  QVERIFY(b.A("ADebugRunToCursor")->isEnabled());
}

int main(int argc, char** argv) { return test::RunFrameTest<DebugWindowTest>(argc, argv); }

#include "DebugWindowTest.moc"
