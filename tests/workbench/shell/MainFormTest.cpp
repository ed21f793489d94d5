// Drives the real workbench frame offscreen: the action list, the menus,
// the tool bar and status bar, view slots and the Window menu, menu merging,
// editors, bounds and open flags across a restart, and the start-up with and
// without the emulator stand-in.
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "FrameBench.h"
#include "editor/SourceEdit.h"
#include "editor/WinCompileLinkMsg.h"
#include "editor/WinSrcFile.h"
#include "link/DlgEmluatorMode.h"
#include "link/DlgSelectPort.h"
#include "link/Port.h"
#include "objcode/Omf.h"
#include "platform/AppPaths.h"
#include "platform/QtHost.h"
#include "platform/RadioGroup.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "shell/WinStack.h"
#include "views/WinMemory.h"
#include "views/WinRegist.h"
#include "views/WinVariable.h"

using namespace wb51;

namespace {

// The frame with the menu bar's titles at hand.
struct TBench : test::TFrameBench {
  using TFrameBench::TFrameBench;
  QStringList MenuBarTitles() const {
    QStringList titles;
    for (QAction* a : Form->menuBar()->actions()) titles << a->text();
    return titles;
  }
};

// Object names of a menu's entries, "-" for separators; hidden entries in brackets.
QStringList Entries(QMenu* menu) {
  QStringList list;
  for (QAction* a : menu->actions()) {
    QString name = a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->title() : a->objectName();
    list << (a->isVisible() ? name : QStringLiteral("[%1]").arg(name));
  }
  return list;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT
 private slots:
  void actionTable();
  void enablingWithAndWithoutChild();
  void menus();
  void toolBar();
  void statusBarAndHints();
  void showViewTwiceGivesOneWindow();
  void windowMenuList();
  void windowNavigationAndTiling();
  void menuMergingFollowsActiveChild();
  void openSourceFileComparesExactPath();
  void editorsOpenLargeAndCascaded();
  void newFileTwice();
  void closeAllKeepsCancelledEditor();
  void closingAsksEditorsAndCancelKeepsWorkbenchOpen();
  void boundsAndOpenFlagsAcrossRestart();
  void defaultSettingsOpenRegisterAndDebug();
  void recentFilesAndDesktopAcrossRestart();
  void runningObserverAndStopAction();
  void offlineStepAndStepOver();
  void loadProgramOffline();
  void startUpCancelledStaysOffline();
  void startUpWithEmulator();
  void reopenRegisterWindowRequestIsPosted();
  void portAndEmulationModeCommands();
  void updateHandlersRunWhenIdle();
};

// ---------------------------------------------------------------- actions

void MainFormTest::actionTable() {
  struct TRow {
    const char *Name, *Caption, *Hint, *Key;
  };
  const TRow rows[] = {
      {"AFileNew", "新文件(&N)", "创建新文件", "Ctrl+N"},
      {"AFileOpen", "打开文件(&O)", "打开文件", "Ctrl+O"},
      {"AFileClose", "关闭(&C)", "关闭当前窗口", ""},
      {"AFileOutList", "输出列表文件", "", ""},
      {"AFileSaveROM", "保存程序区...", "", ""},
      {"AFileSaveRAM", "保存数据区...", "", ""},
      {"AFileExit", "退出(&E)", "退出仿真程序", "Alt+X"},
      // Without a project the build commands build the active editor's file.
      {"ACompileLink", "文件编译、连接", "编译连接，生成目标文件", ""},
      {"ACompileLinkLoad", "文件编译、连接、装载", "编译连接，生成目标文件、装载", "Ctrl+F9"},
      {"ACompileLoadModule", "装载(&L)...", "装载模块(*.OMF;*.BIN;*.HEX)", "F3"},
      {"ACompileBrowseModule", "浏览模块(&B)...", "浏览装载的模块", "Ctrl+F3"},
      {"ACompileOption", "编译选项(&J)...", "工程选项", ""},
      {"ACompileLoadFileInfo", "装载信息(&M)", "", ""},
      {"ADebugRun", "连续运行(&G)", "连续运行", "F9"},
      {"ADebugRunToAddress", "运行到指定地址(&A)...", "运行到指定地址", ""},
      {"ADebugRunToCursor", "运行到光标处(&C)", "运行到光标处", "F4"},
      {"ADebugStep", "单步运行(&S)", "单步运行", "F7"},
      {"ADebugStepOver", "宏单步运行(&O)", "宏单步运行", "F8"},
      {"ADebugAutoStep", "自动单步", "自动单步", ""},
      {"ADebugAutoStepOver", "自动宏单步", "自动宏单步", ""},
      {"ADebugAddValue", "增加变量...", "增加变量...", "Ctrl+F5"},
      {"ADebugSetClearBreakPoint", "设置或清除断点", "设置或清除断点", "Ctrl+F8"},
      {"ADebugBrowseBreakPoint", "浏览断点...", "浏览断点...", ""},
      {"ADebugClearAllBreakPoint", "清除所有断点", "清除所有断点", ""},
      {"ADebugReset", "复位(&R)", "复位", "Ctrl+F2"},
      {"ADebugResetRun", "重新开始运行(PC=0000)", "重新开始运行(PC=0000)", ""},
      {"ADebugStop", "暂停(&O)", "暂停运行", "Esc"},
      {"ADebugHalt", "夭折处理(&H)", "夭折处理", ""},
      {"ADebugSetPC", "设置PC...", "设置PC值", ""},
      // The update handler writes the caption of the disabled state.
      {"ADebugSetCurPC", "PC = 当前地址", "PC=当前地址", ""},
      {"ADebugUseInterrupt", "用行断点进行调试", "", ""},
      {"AProjectNew", "新建(&N)...", "新建一个工程", ""},
      {"AProjectOpen", "打开(&O)...", "打开一个工程文件", ""},
      {"AProjectEdit", "编辑(&E)...", "编辑工程", ""},
      {"AProjectClose", "关闭(&C)", "关闭工程", ""},
      {"AProjectFileList", "文件列表...", "", ""},
      {"AOptionEmluatorMode", "仿真模式(&M)...", "仿真模式", ""},
      {"AOptionSelectCommPort", "通讯端口选择(&P)...", "选择通讯端口", ""},
      {"AOptionReConnect", "重新连接(&C)", "仿真器没有连接", ""},
      {"AViewDebug", "调试(&D)", "调试窗口", ""},
      {"AViewRegist", "寄存器(&R)", "寄存器窗口", ""},
      {"AViewMemory1", "存储空间&1", "内存窗口", ""},
      {"AViewMemory2", "存储空间&2", "内存窗口", ""},
      {"AViewVariable", "变量(&V)", "变量窗口", ""},
      {"AViewStack", "堆栈(&S)", "打开并切换堆栈窗口", ""},
      {"AViewCLMsg", "编译连接信息", "编译信息窗口", ""},
      {"AWindowCascad", "层叠(&C)", "层叠窗口", ""},
      {"AWindowTitleH", "平铺(&H)", "水平平铺窗口", ""},
      {"AWindowTitleV", "平铺(&V)", "垂直平铺窗口", ""},
      {"AWindowPrevious", "前一窗口", "", "F5"},
      {"AWindowNext", "后一窗口", "", "F6"},
      {"AWindowCloseAll", "关闭所有窗口(&A)", "关闭所有窗口", ""},
      {"AHelpFile", "实验指导", "", ""},
      {"AHelpAboutCompile", "帮助文档", "", ""},
      {"AHelpAbout", "使用指南", "", ""},
      // The whole-machine simulation's switch and windows.
      {"AOptionPeripheralSim", "外设仿真", "仿真定时器、中断、串口和端口引脚（不连接仿真器时）", ""},
      {"AOptionCrystal", "晶振频率...", "仿真时秒表所用的晶振频率", ""},
      {"AViewTerminal", "串口终端", "串口终端窗口", ""},
      {"AViewPorts", "端口", "端口引脚窗口", ""},
  };
  TBench b;
  QCOMPARE(b.Form->ActionListMain().size(), int(std::size(rows)));
  for (const TRow& r : rows) {
    QAction* a = b.A(r.Name);
    QVERIFY2(a, r.Name);
    QCOMPARE(a->text(), QString::fromUtf8(r.Caption));
    QCOMPARE(a->statusTip(), QString::fromUtf8(r.Hint));
    QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(r.Key)));
  }
}

void MainFormTest::enablingWithAndWithoutChild() {
  TBench b;
  QVERIFY(b.Form->ChildWindows().isEmpty());
  // Enabled state in a fresh offline frame without child windows.
  const QStringList disabled = {"AWindowCascad",
                                "AWindowTitleH",
                                "AWindowTitleV",
                                "AWindowCloseAll",
                                "AWindowPrevious",
                                "AWindowNext",
                                "AFileClose",
                                "ADebugStop",
                                "ADebugClearAllBreakPoint",
                                "ADebugRunToCursor",
                                "ADebugSetClearBreakPoint",
                                "ADebugSetCurPC",
                                "ACompileBrowseModule",  // nothing loaded
                                "ACompileLink",
                                "ACompileLinkLoad",
                                "AProjectEdit",
                                "AProjectClose",
                                "AProjectFileList"};
  // (Qt reports hidden actions as disabled.)
  for (QAction* a : b.Form->ActionListMain())
    if (a->isVisible()) QVERIFY2(a->isEnabled() == !disabled.contains(a->objectName()), qPrintable(a->objectName()));

  b.Form->ShowView(TViewKind::Stack);
  b.Form->UpdateActions();
  for (const char* name : {"AWindowCascad", "AWindowTitleH", "AWindowTitleV", "AWindowCloseAll", "AWindowPrevious",
                           "AWindowNext", "AFileClose"})
    QVERIFY2(b.A(name)->isEnabled(), name);
  QVERIFY(!b.A("ADebugStop")->isEnabled());

  // Check items and hidden entries.
  for (const char* name : {"ADebugUseInterrupt", "AViewRegist", "AViewStack", "AViewCLMsg"})
    QVERIFY2(b.A(name)->isCheckable(), name);
  for (const char* name : {"ACompileLoadFileInfo", "AViewStack", "AHelpFile"}) QVERIFY2(!b.A(name)->isVisible(), name);

  // The breakpoint rule follows the table.
  b.Form->BreakpointTable().Add(0x100);
  b.Form->UpdateActions();
  QVERIFY(b.A("ADebugClearAllBreakPoint")->isEnabled());
  b.A("ADebugClearAllBreakPoint")->trigger();
  QVERIFY(b.Form->BreakpointTable().Empty());
  b.Form->UpdateActions();
  QVERIFY(!b.A("ADebugClearAllBreakPoint")->isEnabled());
}

void MainFormTest::menus() {
  TBench b;
  QCOMPARE(b.MenuBarTitles(), QStringList({"文件(&F)", "编译(&C)", "调试(&D)", "工程(&P)", "设置(&S)", "视图(&V)",
                                           "窗口(&W)", "帮助(&H)"}));
  QList<QMenu*> menus;
  for (QAction* a : b.Form->menuBar()->actions()) menus << a->menu();
  // The File menu ends with the recent-file separator (hidden while the list is empty).
  QCOMPARE(Entries(menus[0]).mid(0, 9), QStringList({"AFileNew", "AFileOpen", "AFileClose", "-", "AFileOutList",
                                                     "AFileSaveROM", "AFileSaveRAM", "-", "AFileExit"}));
  QCOMPARE(menus[0]->actions().at(9)->data().toInt(), 12345);
  QCOMPARE(Entries(menus[1]), QStringList({"ACompileLink", "ACompileLinkLoad", "-", "ACompileLoadModule",
                                           "ACompileBrowseModule", "-", "ACompileOption", "[ACompileLoadFileInfo]"}));
  QCOMPARE(Entries(menus[2]), QStringList({"ADebugRun",
                                           "ADebugRunToAddress",
                                           "ADebugRunToCursor",
                                           "ADebugStep",
                                           "ADebugStepOver",
                                           "ADebugAutoStep",
                                           "ADebugAutoStepOver",
                                           "-",
                                           "ADebugAddValue",
                                           "-",
                                           "ADebugSetClearBreakPoint",
                                           "ADebugBrowseBreakPoint",
                                           "ADebugClearAllBreakPoint",
                                           "-",
                                           "ADebugReset",
                                           "ADebugResetRun",
                                           "-",
                                           "ADebugStop",
                                           "ADebugHalt",
                                           "ADebugSetPC",
                                           "ADebugSetCurPC",
                                           "-",
                                           "[设置PC（软件实验）]",
                                           "[设置PC（硬件实验）]",
                                           "[-]",
                                           "ADebugUseInterrupt"}));
  QCOMPARE(Entries(menus[3]),
           QStringList({"AProjectNew", "AProjectOpen", "AProjectEdit", "AProjectClose", "-", "AProjectFileList"}));
  QCOMPARE(Entries(menus[4]), QStringList({"AOptionEmluatorMode", "AOptionSelectCommPort", "-", "AOptionReConnect", "-",
                                           "AOptionPeripheralSim", "AOptionCrystal"}));
  QCOMPARE(Entries(menus[5]), QStringList({"AViewDebug", "AViewRegist", "AViewMemory1", "AViewMemory2", "AViewVariable",
                                           "[AViewStack]", "AViewCLMsg", "-", "AViewTerminal", "AViewPorts"}));
  QCOMPARE(Entries(menus[6]), QStringList({"AWindowCascad", "AWindowTitleH", "AWindowTitleV", "-", "AWindowPrevious",
                                           "AWindowNext", "-", "AWindowCloseAll", "[-]"}));
  QCOMPARE(menus[6]->actions().last()->data().toInt(), 12345);
  QCOMPARE(Entries(menus[7]), QStringList({"[AHelpFile]", "AHelpAboutCompile", "AHelpAbout"}));
  // The hidden experiment submenus are filled.
  QMenu* software = b.Form->findChild<QMenu*>(QStringLiteral("MenuSoftwareExperiments"));
  QMenu* hardware = b.Form->findChild<QMenu*>(QStringLiteral("MenuHardwareExperiments"));
  QVERIFY(software && hardware);
  QCOMPARE(software->actions().size(), 10);
  QCOMPARE(hardware->actions().size(), 16);
  // Choosing an experiment sets the PC to its entry address.
  b.Form->Cpu().PC = 0;
  software->actions().first()->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0640));  // experiment one, clearing memory
  hardware->actions().last()->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0EC0));  // experiment seventeen, 8253 square wave
}

void MainFormTest::toolBar() {
  TBench b;
  QStringList order;
  for (QAction* a : b.Form->ToolBar()->actions()) {
    if (a->isSeparator())
      order << QStringLiteral("-");
    else if (QWidget* w = b.Form->ToolBar()->widgetForAction(a); w && !a->objectName().startsWith(QLatin1Char('A')))
      order << w->objectName();
    else
      order << a->objectName();
  }
  QCOMPARE(order, QStringList({"AFileNew",
                               "AFileOpen",
                               "-",
                               "AProjectOpen",
                               "ACompileLinkLoad",
                               "-",
                               "ACompileLoadModule",
                               "BtnBrowseModule",
                               "-",
                               "ADebugRun",
                               "ADebugStep",
                               "ADebugStepOver",
                               "ADebugSetClearBreakPoint",
                               "ADebugRunToCursor",
                               "ADebugResetRun",
                               "ADebugStop",
                               "ADebugReset",
                               "-",
                               "AOptionReConnect",
                               "-",
                               "AWindowCascad",
                               "AWindowTitleH",
                               "AWindowTitleV",
                               "-",
                               "AFileExit",
                               "-",
                               "GaugeCompile",
                               "-"}));
  auto* browse = b.Form->ToolBar()->findChild<QToolButton*>(QStringLiteral("BtnBrowseModule"));
  QCOMPARE(browse->text(), QStringLiteral("浏览"));
  QProgressBar* gauge = b.Form->GaugeCompile();
  QCOMPARE(gauge->width(), 89);
  QCOMPARE(gauge->maximum(), 10);
  QCOMPARE(gauge->value(), 0);
  QVERIFY(!b.Form->GaugeVisible());  // offline
  // Buttons with an image show it; the tool tip is the hint.
  for (const char* name : {"AFileNew", "ADebugRun", "ADebugStop", "AFileExit"}) QVERIFY(!b.A(name)->icon().isNull());
  QCOMPARE(b.A("ADebugRun")->toolTip(), QStringLiteral("连续运行"));
}

void MainFormTest::statusBarAndHints() {
  TBench b;
  // A frame of an everyday size: the hint panel takes what the others leave.
  b.Form->resize(1000, 700);
  QCoreApplication::processEvents();
  const int widths[] = {120, 60, 80};
  for (int i = 0; i < 3; ++i) QCOMPARE(b.Form->StatusPanel(i)->width(), widths[i]);
  QVERIFY(b.Form->StatusPanel(3)->width() > 80);
  QCOMPARE(b.Form->StatusText(2), QStringLiteral("等待状态"));

  struct {
    const char *Tip, *Panel;
  } cases[] = {{"创建新文件", "创建新文件"}, {"短|长的提示", "长的提示"}, {"", ""}};
  for (const auto& c : cases) {
    QStatusTipEvent tip(QString::fromUtf8(c.Tip));
    QApplication::sendEvent(b.Form.get(), &tip);
    QCOMPARE(b.Form->StatusText(3), QString::fromUtf8(c.Panel));
  }
  // Hovering over a menu entry shows its hint through the same handler.
  b.A("ADebugRun")->showStatusText(b.Form->menuBar());
  QCOMPARE(b.Form->StatusText(3), QStringLiteral("连续运行"));
}

// ---------------------------------------------------------------- views

void MainFormTest::showViewTwiceGivesOneWindow() {
  TBench b;
  QVERIFY(b.Form->ChildWindows().isEmpty());

  const struct {
    TViewKind Kind;
    const char* Action;
    const char* Caption;
  } views[] = {{TViewKind::Regist, "AViewRegist", nullptr},
               {TViewKind::Memory1, "AViewMemory1", "程序存储区"},
               {TViewKind::Memory2, "AViewMemory2", "程序存储区"},
               {TViewKind::Debug, "AViewDebug", "反汇编调试"},
               {TViewKind::Stack, "AViewStack", "堆栈"},
               {TViewKind::Variable, "AViewVariable", "变量"},
               {TViewKind::CLMsg, "AViewCLMsg", "编译连接结果信息"}};
  for (const auto& v : views) {
    QCOMPARE(b.A(v.Action)->isChecked(), b.Form->View(v.Kind) != nullptr);
    b.A(v.Action)->trigger();
    TMdiChild* first = b.Form->View(v.Kind);
    QVERIFY(first);
    QCOMPARE(first->ViewKind(), v.Kind);
    if (v.Caption) QCOMPARE(first->windowTitle(), QString::fromUtf8(v.Caption));
    b.Form->UpdateActions();
    QVERIFY(b.A(v.Action)->isChecked());
    // A second command brings the same window to the front.
    b.Form->ShowView(TViewKind::Stack == v.Kind ? TViewKind::Regist : TViewKind::Stack);
    b.A(v.Action)->trigger();
    QCOMPARE(b.Form->View(v.Kind), first);
    QCOMPARE(b.Form->ActiveChild(), first);
    b.Form->UpdateActions();
    QVERIFY(b.A(v.Action)->isChecked());
  }
  QCOMPARE(b.Form->ChildWindows().size(), 7);
  QCOMPARE(qobject_cast<TWinMemory*>(b.Form->View(TViewKind::Memory2))->Number(), 2);

  // Closing a window empties its slot and the check mark goes.
  QVERIFY(b.Form->View(TViewKind::Stack)->Frame()->close());
  QVERIFY(!b.Form->View(TViewKind::Stack));
  b.Form->UpdateActions();
  QVERIFY(!b.A("AViewStack")->isChecked());
  QCOMPARE(b.Form->ChildWindows().size(), 6);
}

void MainFormTest::windowMenuList() {
  TBench b;
  QMenu* menu = b.Form->WindowMenu();
  auto listed = [&] {
    emit menu->aboutToShow();
    QStringList entries;
    bool after = false;
    for (QAction* a : menu->actions()) {
      if (after) entries << QStringLiteral("%1:%2").arg(a->data().toInt()).arg(a->text());
      if (a->isSeparator() && a->data().toInt() == 12345) {
        after = true;
        entries << (a->isVisible() ? QStringLiteral("sep") : QStringLiteral("[sep]"));
      }
    }
    return entries;
  };
  QCOMPARE(listed(), QStringList({"[sep]"}));
  b.Form->ShowView(TViewKind::Stack);
  b.Form->ShowView(TViewKind::Variable);
  // The front-most window comes first; rebuilding replaces the old entries.
  QCOMPARE(listed(), QStringList({"sep", "0:变量", "1:堆栈"}));
  QCOMPARE(listed(), QStringList({"sep", "0:变量", "1:堆栈"}));
  // Choosing an entry brings that window to the front.
  menu->actions().last()->trigger();
  QCOMPARE(b.Form->ActiveChild(), b.Form->View(TViewKind::Stack));
  QCOMPARE(listed(), QStringList({"sep", "0:堆栈", "1:变量"}));
  b.Form->CloseAllWindows();
  QCOMPARE(listed(), QStringList({"[sep]"}));
}

void MainFormTest::windowNavigationAndTiling() {
  TBench b;
  TMdiChild* stack = b.Form->ShowView(TViewKind::Stack);
  TMdiChild* variable = b.Form->ShowView(TViewKind::Variable);
  TMdiChild* message = b.Form->ShowView(TViewKind::CLMsg);
  QCOMPARE(b.Form->ActiveChild(), message);
  b.Form->UpdateActions();
  // Next and previous follow the stacking order, most recently active
  // first: after bringing the stack window to the front, "next" goes back
  // to the message window, then on through every window.
  b.Form->ShowView(TViewKind::Stack);
  const struct {
    const char* Action;
    TMdiChild* Active;
  } steps[] = {{"AWindowNext", message},      {"AWindowNext", variable},    {"AWindowNext", stack},
               {"AWindowPrevious", variable}, {"AWindowPrevious", message}, {"AWindowPrevious", stack}};
  for (const auto& step : steps) {
    b.A(step.Action)->trigger();
    QCOMPARE(b.Form->ActiveChild(), step.Active);
  }

  const QRect area = b.Form->MdiArea()->viewport()->rect();
  b.A("AWindowTitleH")->trigger();  // strips one above the other, full width
  for (TMdiChild* c : {stack, variable, message}) QCOMPARE(c->Frame()->width(), area.width());
  QCOMPARE(stack->Frame()->y(), 0);
  QVERIFY(variable->Frame()->y() > stack->Frame()->y());
  b.A("AWindowTitleV")->trigger();  // strips side by side, full height
  for (TMdiChild* c : {stack, variable, message}) QCOMPARE(c->Frame()->height(), area.height());
  QVERIFY(message->Frame()->x() > variable->Frame()->x());
  b.A("AWindowCascad")->trigger();
  QVERIFY(stack->Frame()->pos() != variable->Frame()->pos());
  b.A("AFileClose")->trigger();
  QCOMPARE(b.Form->ChildWindows().size(), 2);
}

void MainFormTest::menuMergingFollowsActiveChild() {
  TBench b;
  const QStringList frame = b.MenuBarTitles();
  const QString path = b.WriteFile(QStringLiteral("a.asm"), "MOV A,#1\n");
  TWinSourceFile* editor = b.Form->OpenSourceFile(path);
  QVERIFY(editor);
  // The editor's File menu (group 0) replaces the frame's, its Edit menu (group 2) follows it.
  QCOMPARE(b.MenuBarTitles(), QStringList({"文件(&F)", "编辑(&E)", "编译(&C)", "调试(&D)", "工程(&P)", "设置(&S)",
                                           "视图(&V)", "窗口(&W)", "帮助(&H)"}));
  QCOMPARE(b.Form->menuBar()->actions().at(0)->menu(), editor->FileMenu());
  QVERIFY(editor->FileMenu()->actions().contains(b.A("AFileExit")));

  // A memory window brings its Edit menu in group 3; the frame's File menu is back.
  TMdiChild* memory = b.Form->ShowView(TViewKind::Memory1);
  QCOMPARE(b.Form->menuBar()->actions().at(0)->menu(), b.Form->FileMenu());
  QCOMPARE(b.MenuBarTitles().at(1), QStringLiteral("编辑(&E)"));
  QCOMPARE(b.MenuBarTitles().size(), 9);
  QVERIFY(b.Form->menuBar()->actions().at(1)->menu() != editor->EditMenu());

  // A window without menus shows the frame's menu bar.
  b.Form->ShowView(TViewKind::Stack);
  QCOMPARE(b.MenuBarTitles(), frame);

  // Back to the editor, then closing it leaves the frame's menus (the
  // memory window becomes active).
  b.Form->OpenSourceFile(path);
  QCOMPARE(b.Form->menuBar()->actions().at(0)->menu(), editor->FileMenu());
  memory->Frame()->close();
  b.Form->CloseAllWindows();
  QTRY_COMPARE(b.MenuBarTitles(), frame);
  // Shortcuts of frame actions work while an editor's menus are merged.
  b.Form->OpenSourceFile(path);
  QVERIFY(b.Form->actions().contains(b.A("AFileNew")));
}

// A new editor takes three quarters of the client area (not the few lines
// a bare MDI window would get), the next one a title bar lower and to the
// right, and a window that would leave the area starts again at the corner.
void MainFormTest::editorsOpenLargeAndCascaded() {
  TBench b;
  b.Form->resize(1000, 700);
  QApplication::processEvents();
  const QSize area = b.Form->findChild<QMdiArea*>()->viewport()->size();
  QList<QRect> bounds;
  for (int i = 0; i < 40; ++i) {
    TWinSourceFile* editor = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("e%1.asm").arg(i), "NOP\n"));
    bounds << editor->Frame()->geometry();
  }
  QCOMPARE(bounds[0].topLeft(), QPoint(0, 0));
  QCOMPARE(bounds[0].size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4));
  QVERIFY(bounds[1].x() > 0 && bounds[1].x() == bounds[1].y());
  for (const QRect& r : bounds) QVERIFY2(QRect(QPoint(0, 0), area).contains(r), qPrintable(QDebug::toString(r)));
  QVERIFY(std::count(bounds.begin(), bounds.end(), bounds[0]) > 1);
}

void MainFormTest::openSourceFileComparesExactPath() {
  TBench b;
  const QString path = b.WriteFile(QStringLiteral("Prog.asm"), "NOP\n");
  TWinSourceFile* first = b.Form->OpenSourceFile(path);
  QCOMPARE(first->Editor()->toPlainText(), QStringLiteral("NOP\n"));
  QCOMPARE(first->windowTitle(), path);
  b.Form->ShowView(TViewKind::Stack);
  QCOMPARE(b.Form->OpenSourceFile(path), first);
  QCOMPARE(b.Form->ActiveChild(), first);
  QCOMPARE(b.Form->ChildWindows().size(), 2);
  // The same path in another letter case is another editor.
  QString other = path;
  other.replace(QStringLiteral("Prog.asm"), QStringLiteral("PROG.asm"));
  TWinSourceFile* second = b.Form->OpenSourceFile(other);
  QVERIFY(second != first);
  QCOMPARE(b.Form->ChildWindows().size(), 3);
  // A file that cannot be read leaves an empty editor and a message.
  TWinSourceFile* missing = b.Form->OpenSourceFile(b.Dir.filePath(QStringLiteral("none.asm")));
  QVERIFY(missing->Editor()->toPlainText().isEmpty());
  QVERIFY(b.Host.Transcript().last().startsWith(QStringLiteral("不能打开文件：")));
  // Caret position and modified mark in the status bar.
  first = b.Form->OpenSourceFile(path);
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  1，列:  1"));
  first->Editor()->moveCursor(QTextCursor::End);
  first->Editor()->insertPlainText(QStringLiteral("X"));
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  2，列:  2"));
  QCOMPARE(b.Form->StatusText(1), QStringLiteral("已修改"));
  first->SetModified(false);
}

void MainFormTest::newFileTwice() {
  TBench b;
  b.A("AFileNew")->trigger();
  b.A("AFileNew")->trigger();
  const QList<TMdiChild*> children = b.Form->ChildWindows();
  QCOMPARE(children.size(), 2);
  const QString expected = QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("Untitled.asm")));
  for (TMdiChild* c : children) {
    auto* editor = qobject_cast<TWinSourceFile*>(c);
    QVERIFY(editor);
    QCOMPARE(editor->FileName(), expected);
    QVERIFY(!editor->Modified());
  }
  // A name no file of the user's carries stays out of the recent files.
  QVERIFY(!b.Form->RecentFiles().contains(expected));
  QCOMPARE(b.Form->StatusText(1), QString());
}

void MainFormTest::closeAllKeepsCancelledEditor() {
  TBench b;
  b.Form->ShowView(TViewKind::Stack);
  TWinSourceFile* clean = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("c.asm"), "NOP\n"));
  TWinSourceFile* dirty = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("d.asm"), "NOP\n"));
  Q_UNUSED(clean);
  dirty->Editor()->insertPlainText(QStringLiteral("X"));
  b.Form->ShowView(TViewKind::Variable);
  b.Host.QueueAnswer(TAnswer::Cancel);
  b.Host.ClearTranscript();
  b.Form->UpdateActions();
  b.A("AWindowCloseAll")->trigger();
  QCOMPARE(b.Form->ChildWindows(), QList<TMdiChild*>({dirty}));
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("文件(%1)已修改，要保存吗？").arg(dirty->FileName())}));
  QVERIFY(!b.Form->View(TViewKind::Stack));
  // Answering No closes it and drops the change.
  b.Host.QueueAnswer(TAnswer::No);
  b.A("AWindowCloseAll")->trigger();
  QVERIFY(b.Form->ChildWindows().isEmpty());
  QFile f(b.Dir.filePath(QStringLiteral("d.asm")));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("NOP\n"));
}

void MainFormTest::closingAsksEditorsAndCancelKeepsWorkbenchOpen() {
  TBench b;
  TWinSourceFile* dirty = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("e.asm"), "NOP\n"));
  dirty->Editor()->insertPlainText(QStringLiteral("X"));
  b.Form->ShowView(TViewKind::Stack);
  b.Host.QueueAnswer(TAnswer::Cancel);
  QVERIFY(!b.Form->close());
  QVERIFY(b.Form->isVisible());
  QCOMPARE(b.Form->ChildWindows().size(), 2);
  // Yes saves the file, then the workbench closes.
  b.Host.QueueAnswer(TAnswer::Yes);
  QVERIFY(b.Form->close());
  QFile f(dirty->FileName());
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("XNOP\n"));
}

void MainFormTest::boundsAndOpenFlagsAcrossRestart() {
  TBench b;
  TMdiChild* memory = b.Form->ShowView(TViewKind::Memory2);
  memory->Frame()->setGeometry(31, 32, 333, 222);
  TMdiChild* stack = b.Form->ShowView(TViewKind::Stack);
  stack->Frame()->setGeometry(41, 42, 301, 201);
  b.Form->ShowView(TViewKind::CLMsg);
  TMdiChild* variable = b.Form->ShowView(TViewKind::Variable);
  variable->Frame()->setGeometry(51, 52, 302, 202);
  variable->Frame()->showMaximized();  // keeps its earlier bounds
  const TWindowPlacement variableBefore = b.Form->Option().VariableWindow;
  b.Form->move(12, 13);
  b.Form->resize(700, 500);
  b.Restart();

  // Kinds 0..5 that were open come back (the message window does not).
  QVERIFY(b.Form->View(TViewKind::Memory2));
  QVERIFY(b.Form->View(TViewKind::Stack));
  QVERIFY(b.Form->View(TViewKind::Variable));
  QVERIFY(!b.Form->View(TViewKind::CLMsg));
  QVERIFY(!b.Form->View(TViewKind::Regist));
  QCOMPARE(b.Form->View(TViewKind::Memory2)->Frame()->geometry(), QRect(31, 32, 333, 222));
  QCOMPARE(b.Form->View(TViewKind::Stack)->Frame()->geometry(), QRect(41, 42, 301, 201));
  const TWindowPlacement& v = b.Form->Option().VariableWindow;
  QCOMPARE(QRect(v.Left, v.Top, v.Width, v.Height),
           QRect(variableBefore.Left, variableBefore.Top, variableBefore.Width, variableBefore.Height));
  QCOMPARE(b.Form->size(), QSize(700, 500));
  // The open flags were cleared after the windows reopened.
  for (uint8_t flag : b.Form->Option().ViewOpen) QCOMPARE(flag, uint8_t(0));

  // Closed at exit: not reopened at the next start.
  b.Form->CloseAllWindows();
  b.Restart();
  QVERIFY(b.Form->ChildWindows().isEmpty());
}

void MainFormTest::defaultSettingsOpenRegisterAndDebug() {
  TBench b(TMainForm::TPortDialog::Cancel, /*defaultViews=*/true);
  QVERIFY(b.Form->View(TViewKind::Regist));
  QVERIFY(b.Form->View(TViewKind::Debug));
  QCOMPARE(b.Form->ChildWindows().size(), 2);
  // Bounds from the default settings record, made for a 640 x 480 frame,
  // grown with the first start's frame and kept inside the visible area.
  const double sx = std::max(1.0, b.Form->width() / 640.0), sy = std::max(1.0, b.Form->height() / 480.0);
  const QRect debug = b.Form->View(TViewKind::Debug)->Frame()->geometry();
  QCOMPARE(debug.size(), QSize(qRound(478 * sx), qRound(244 * sy)));
  QCOMPARE(debug.top(), qRound(2 * sy));
  QVERIFY(b.Form->MdiArea()->viewport()->rect().contains(debug));
  QCOMPARE(b.Form->View(TViewKind::Regist)->Frame()->geometry(),
           QRect(qRound(4 * sx), qRound(2 * sy), qRound(105 * sx), qRound(243 * sy)));
}

void MainFormTest::recentFilesAndDesktopAcrossRestart() {
  TBench b;
  QStringList files;
  for (const char* name : {"r1.asm", "r2.asm", "r3.asm"}) files << b.WriteFile(QString::fromLatin1(name), "NOP\n");
  for (const QString& f : files) b.Form->OpenSourceFile(f);
  b.Form->ShowView(TViewKind::Stack);
  QCOMPARE(b.Form->RecentFiles(), files);
  // Two editors remain open at exit; the stack window sits in front of them.
  b.Form->ChildWindows().at(1)->Frame()->close();
  b.Restart();
  QStringList reopened;
  for (TMdiChild* c : b.Form->ChildWindows())
    if (auto* e = qobject_cast<TWinSourceFile*>(c)) reopened << e->FileName();
  QCOMPARE(reopened.size(), 2);
  QVERIFY(reopened.contains(files[0]) && reopened.contains(files[1]));
  QCOMPARE(b.Form->RecentFiles().size(), 3);
  // The File menu lists the recent files newest first.
  emit b.Form->FileMenu()->aboutToShow();
  QStringList entries;
  bool after = false;
  for (QAction* a : b.Form->FileMenu()->actions()) {
    if (after) entries << a->text();
    if (a->isSeparator() && a->data().toInt() == 12345) after = true;
  }
  QCOMPARE(entries.size(), 3);
  QCOMPARE(entries.first(), b.Form->RecentFiles().last());
}

// ---------------------------------------------------------------- execution

void MainFormTest::runningObserverAndStopAction() {
  TBench b;
  b.Form->Cpu().SetRunning(true);
  QCOMPARE(b.Form->StatusText(2), QStringLiteral("正在运行..."));
  QVERIFY(b.A("ADebugStop")->isEnabled());
  b.A("ADebugStop")->trigger();
  QVERIFY(!b.Form->Cpu().Running);
  QCOMPARE(b.Form->StatusText(2), QStringLiteral("等待状态"));
  QVERIFY(!b.A("ADebugStop")->isEnabled());
  b.Form->SetAutoStepActive(true);
  QVERIFY(b.A("ADebugStop")->isEnabled());
  b.A("ADebugHalt")->trigger();
  QVERIFY(!b.Form->AutoStepActive());
  QVERIFY(!b.A("ADebugStop")->isEnabled());
}

void MainFormTest::offlineStepAndStepOver() {
  TBench b;
  TCPU& cpu = b.Form->Cpu();
  // 0000: LCALL 0010H; 0003: ACALL 0010H; 0005: INC A; 0010: INC A; RET
  const uint8_t program[] = {0x12, 0x00, 0x10, 0x11, 0x10, 0x04};
  std::copy(std::begin(program), std::end(program), cpu.Code);
  cpu.Code[0x10] = 0x04;
  cpu.Code[0x11] = 0x22;
  cpu.PC = 0;
  cpu.Sfr(sfr::SP) = 0x07;
  cpu.Sfr(sfr::ACC) = 0;
  b.A("ADebugStepOver")->trigger();  // runs the call to 0003H
  QCOMPARE(cpu.PC, uint16_t(0x0003));
  QCOMPARE(cpu.Sfr(sfr::ACC), uint8_t(1));
  QVERIFY(b.Form->PreviousState().PC == 0);  // snapshot taken before
  b.A("ADebugStepOver")->trigger();          // ACALL: breakpoint behind it at 0005H
  QCOMPARE(cpu.PC, uint16_t(0x0005));
  QCOMPARE(cpu.Sfr(sfr::ACC), uint8_t(2));
  b.A("ADebugStepOver")->trigger();  // INC A: one step
  QCOMPARE(cpu.PC, uint16_t(0x0006));
  cpu.PC = 0;
  b.A("ADebugStep")->trigger();  // into the call
  QCOMPARE(cpu.PC, uint16_t(0x0010));
  QVERIFY(!cpu.Running);

  // Set PC through the number input.
  b.Host.QueueNumber(0x1234);
  b.A("ADebugSetPC")->trigger();
  QCOMPARE(cpu.PC, uint16_t(0x1234));
  b.Host.QueueNumber(std::nullopt);
  b.A("ADebugSetPC")->trigger();
  QCOMPARE(cpu.PC, uint16_t(0x1234));

  // Run to an address: stops there.
  cpu.PC = 0x0005;
  cpu.Code[0x0006] = 0x00;
  cpu.Code[0x0007] = 0x00;
  b.Host.QueueNumber(0x0007);
  b.A("ADebugRunToAddress")->trigger();
  QCOMPARE(cpu.PC, uint16_t(0x0007));
  QCOMPARE(b.Form->StatusText(2), QStringLiteral("等待状态"));

  // Reset goes back to the start of the (unloaded) program.
  cpu.Sfr(sfr::SP) = 0x30;
  b.A("ADebugReset")->trigger();
  QVERIFY(!cpu.Running);
  QCOMPARE(cpu.PC, uint16_t(0x0000));
  QCOMPARE(cpu.Sfr(sfr::SP), uint8_t(0x07));
}

void MainFormTest::loadProgramOffline() {
  TBench b;
  b.Form->BreakpointTable().Add(0x10);
  // An Intel HEX file with a lower-case extension: 3 bytes at 0100H.
  const QString hex = b.WriteFile(QStringLiteral("prog.hex"), ":03010000740504FF\r\n:00000001FF\r\n");
  b.Host.ClearTranscript();
  b.Form->ChooseModuleFile = [&] { return hex; };
  b.A("ACompileLoadModule")->trigger();
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("装 载 完 毕")}));
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0100));
  QCOMPARE(b.Form->Cpu().Code[0x0101], uint8_t(0x05));
  QVERIFY(b.Form->BreakpointTable().Empty());
  QVERIFY(b.Form->View(TViewKind::Debug));
  QVERIFY(!b.A("ADebugUseInterrupt")->isChecked());  // no C module

  // An unknown type: its message and no claim of success; the debug window
  // is opened all the same.
  b.Host.ClearTranscript();
  b.Form->LoadProgram(b.WriteFile(QStringLiteral("x.txt"), "x"));
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("文件类型没有定义")}));
  QVERIFY(b.Form->View(TViewKind::Debug));

  // Cancelling the file dialog loads nothing.
  b.Host.ClearTranscript();
  b.Form->ChooseModuleFile = [] { return QString(); };
  b.A("ACompileLoadModule")->trigger();
  QVERIFY(b.Host.Transcript().isEmpty());
}

// ---------------------------------------------------------------- start-up

void MainFormTest::startUpCancelledStaysOffline() {
  TBench b(TMainForm::TPortDialog::Cancel);
  QVERIFY(!b.Form->Port().IsOpen());
  QVERIFY(b.A("AOptionReConnect")->isEnabled());
  QVERIFY(!b.Form->GaugeVisible());
  QVERIFY(b.Host.Transcript().isEmpty());
  // Reconnecting to a port with no device fails with the link's message.
  b.Form->Option().Emulator.PortChoice = 4;  // a parallel entry: never opens
  b.A("AOptionReConnect")->trigger();
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("不能打开通讯端口：")}));
  b.Form->UpdateActions();
  QVERIFY(b.A("AOptionReConnect")->isEnabled());
}

void MainFormTest::startUpWithEmulator() {
#ifndef ICE51_EXE
  QSKIP("ice51 is not built on this platform");
#else
  test::TIceProcess ice;
  QVERIFY(ice.Started());  // it names its pseudo-terminal
  QTRY_VERIFY(QFileInfo(ice.Link).isSymLink());

  {
    TBench b(TMainForm::TPortDialog::Accept);
    QVERIFY(b.Form->Port().IsOpen());
    QCOMPARE(int(b.Form->Port().NeedsInit), 0);     // initialisation downloaded
    QCOMPARE(int(b.Form->Port().StatePending), 0);  // nothing left to read
    QVERIFY(b.Host.Transcript().isEmpty());
    b.Form->UpdateActions();
    QVERIFY(!b.A("AOptionReConnect")->isEnabled());
    QVERIFY(b.Form->GaugeVisible());
    // One step on the emulator moves its PC.
    b.Form->Cpu().PC = 0x0000;
    b.Form->Cpu().Code[0] = 0x00;
    b.Form->Port().WriteCodeRange(0, 1);
    b.A("ADebugStep")->trigger();
    QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0001));
    QVERIFY(b.Host.Transcript().isEmpty());
  }
  QTRY_VERIFY(ice.Log().contains(QStringLiteral("resume")));
  const QString log = ice.Log();
  QVERIFY2(log.contains(QStringLiteral("init first block")), qPrintable(log));
  QVERIFY2(log.contains(QStringLiteral("init monitor")), qPrintable(log));
  // The stop record is read once after the connection, before the step.
  const qsizetype firstRecord = log.indexOf(QStringLiteral("stop record"));
  QVERIFY2(firstRecord >= 0 && firstRecord < log.indexOf(QStringLiteral("resume")), qPrintable(log));
  QVERIFY2(!log.contains(QStringLiteral("error")), qPrintable(log));
  QVERIFY(ice.Stop());
  QVERIFY(!QFileInfo::exists(ice.Link) || !QFileInfo(ice.Link).isSymLink());
#endif
}

void MainFormTest::reopenRegisterWindowRequestIsPosted() {
  TBench b;
  b.Form->PostReopenRegisterWindow();
  QVERIFY(!b.Form->View(TViewKind::Regist));  // not before the handler returns
  QTRY_VERIFY(b.Form->View(TViewKind::Regist));
}

namespace {
// Answers the next modal dialog of type D: runs `choose` on it, then OK.
template <typename D>
void AnswerNextDialog(std::function<void(D*)> choose) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, choose] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    choose(dialog);
    dialog->BtnOK->click();
  });
  timer->start();
}
}  // namespace

void MainFormTest::portAndEmulationModeCommands() {
  TBench b;
  // The same port entry confirmed again: the port is not reopened.
  b.Form->Option().Emulator.PortChoice = 4;
  AnswerNextDialog<TDlgSelectPort>([](TDlgSelectPort* d) { d->RGSelectPort->SetItemIndex(4); });
  b.A("AOptionSelectCommPort")->trigger();
  QVERIFY(b.Host.Transcript().isEmpty());
  // A parallel entry reopens and fails with the link's message.
  AnswerNextDialog<TDlgSelectPort>([](TDlgSelectPort* d) { d->RGSelectPort->SetItemIndex(5); });
  b.A("AOptionSelectCommPort")->trigger();
  QCOMPARE(int(b.Form->Option().Emulator.PortChoice), 5);
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("不能打开通讯端口：")}));
  QVERIFY(!b.Form->Port().IsOpen());

  // Confirming the emulation mode stores it and asks for a new initialisation.
  b.Form->Port().NeedsInit = 0;
  AnswerNextDialog<TDlgEmluatorMode>([](TDlgEmluatorMode* d) { d->LBEmlutorCPU->setCurrentRow(2); });
  b.A("AOptionEmluatorMode")->trigger();
  QCOMPARE(int(b.Form->Option().Emulator.CpuType), 2);
  QCOMPARE(int(b.Form->Port().NeedsInit), 1);
}

void MainFormTest::updateHandlersRunWhenIdle() {
  TBench b;
  QVERIFY(!b.A("AWindowCascad")->isEnabled());
  b.Form->ShowView(TViewKind::Stack);
  QVERIFY(!b.A("AWindowCascad")->isEnabled());  // nothing polls
  // Once the event loop waits, the update handlers have run.
  QEventLoop loop;
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
  QVERIFY(b.A("AWindowCascad")->isEnabled());
  QVERIFY(b.A("AViewStack")->isChecked());
}

int main(int argc, char** argv) { return test::RunFrameTest<MainFormTest>(argc, argv); }

#include "MainFormTest.moc"
