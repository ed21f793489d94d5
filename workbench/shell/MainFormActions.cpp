// The frame's action list, menus, tool bar and status bar.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "editor/WinSrcFile.h"
#include "mdi/ExperimentMenus.h"
#include "mdi/ViewKinds.h"
#include "project/Project.h"
#include "shell/HelpCommands.h"
#include "shell/MainForm.h"
#include "shell/MainFormBuild.h"
#include "shell/RecentFiles.h"
#include "shell/RecentFilesMenu.h"
#include "shell/ToolIcons.h"

namespace wb51 {

namespace {

// One row of an action table. The name becomes the object name that Action looks up. The caption
// and hint are UTF-8: the hint is the status tip and, when not empty, also the tool tip. The key
// text is parsed by QKeySequence, so an empty text gives an action with no shortcut.
struct TActionRow {
  const char* Name;
  const char* Caption;
  const char* Hint;
  const char* Key;
};

// ActionListMain: name, caption, hint, shortcut.
const TActionRow Actions[] = {
    {"AFileNew", "新文件(&N)", "创建新文件", "Ctrl+N"},
    {"AFileOpen", "打开文件(&O)", "打开文件", "Ctrl+O"},
    {"AFileClose", "关闭(&C)", "关闭当前窗口", ""},
    {"AFileOutList", "输出列表文件", "", ""},
    {"AFileSaveROM", "保存程序区...", "", ""},
    {"AFileSaveRAM", "保存数据区...", "", ""},
    {"AFileExit", "退出(&E)", "退出仿真程序", "Alt+X"},
    {"ACompileLink", "编译、连接", "编译连接，生成目标文件", ""},
    {"ACompileLinkLoad", "编译、连接、装载", "编译连接，生成目标文件、装载", "Ctrl+F9"},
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
    {"ADebugSetCurPC", "PC=当前地址", "PC=当前地址", ""},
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
};

// The whole-machine simulation's commands, after the list above.
const TActionRow MachineActions[] = {
    {"AOptionPeripheralSim", "外设仿真", "仿真定时器、中断、串口和端口引脚（不连接仿真器时）", ""},
    {"AOptionCrystal", "晶振频率...", "仿真时秒表所用的晶振频率", ""},
    {"AViewTerminal", "串口终端", "串口终端窗口", ""},
    {"AViewPorts", "端口", "端口引脚窗口", ""},
};

// Entries hidden from the menus (the actions stay in the list).
const char* const Hidden[] = {"ACompileLoadFileInfo", "AViewStack", "AHelpFile"};

// Check items besides the View menu's (which the view-kind table names).
const char* const Checkable[] = {"ADebugUseInterrupt"};

}  // namespace

// Looks the name up in ActionsByName, which only AddAction fills. A name that was never added
// gives null. CreateActions and ConnectHandlers use the result without checking, so every name
// they mention must appear in one of the two tables.
QAction* TMainForm::Action(const QString& name) const { return ActionsByName.value(name, nullptr); }

// Creates one action owned by the frame and records it twice: in the name hash and, in creation
// order, in AllActions. Adding a name a second time would replace the hash entry, but both actions
// would stay in the list.
QAction* TMainForm::AddAction(const char* name, const char* caption, const char* hint, const QKeySequence& key) {
  auto* action = new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  const QString hintText = QString::fromUtf8(hint);
  action->setStatusTip(hintText);
  // With no hint, the tool tip is left unset, so Qt falls back to the action's text.
  if (!hintText.isEmpty()) action->setToolTip(hintText);
  if (!key.isEmpty()) action->setShortcut(key);
  action->setIcon(ToolIcon(action->objectName()));
  action->setIconVisibleInMenu(true);
  ActionsByName.insert(action->objectName(), action);
  AllActions << action;
  // Shortcuts work whatever menu bar is merged in at the moment.
  addAction(action);
  return action;
}

// Both tables are added first because the steps after them look actions up by name, and a missing
// action would be null. The data values 0 and 1 match the tag numbers SaveMemory takes for program
// and data memory.
void TMainForm::CreateActions() {
  for (const TActionRow& row : Actions)
    AddAction(row.Name, row.Caption, row.Hint, QKeySequence(QString::fromLatin1(row.Key)));
  for (const TActionRow& row : MachineActions)
    AddAction(row.Name, row.Caption, row.Hint, QKeySequence(QString::fromLatin1(row.Key)));
  for (const char* name : Hidden) Action(QString::fromLatin1(name))->setVisible(false);
  for (const char* name : Checkable) Action(QString::fromLatin1(name))->setCheckable(true);
  // Every view kind's action becomes a check item; UpdateActions sets the check marks later.
  for (const TViewKindInfo& view : ViewKinds) Action(QString::fromLatin1(view.ActionName))->setCheckable(true);
  Action(QStringLiteral("AFileSaveROM"))->setData(0);
  Action(QStringLiteral("AFileSaveRAM"))->setData(1);
  ConnectHandlers();
  ConnectDebugHandlers();
}

void TMainForm::ConnectHandlers() {
  // Connects an action's triggered signal to a handler, with the frame as context so the
  // connection ends when the frame is destroyed. An unknown name hands connect a null sender, and
  // no connection is made.
  auto on = [this](const char* name, auto handler) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
  };
  on("AFileNew", [this] { NewSourceFile(); });
  on("AFileOpen", [this] {
    // ChooseSourceFile is read only when the action fires. So the default assigned below, or a
    // replacement set by a test, is the one used. If the function is empty, or the dialog returns
    // an empty path, nothing opens.
    const QString path = ChooseSourceFile ? ChooseSourceFile() : QString();
    if (!path.isEmpty()) OpenSourceFile(path);
  });
  // The default chooser accepts only an existing file. It returns an empty text when the dialog is
  // cancelled or no file is selected.
  ChooseSourceFile = [this] {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("asm"));
    dialog.setNameFilters({QStringLiteral("*.ASM"), QStringLiteral("*.C"), QStringLiteral("*.*")});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
  on("AFileClose", [this] {
    // Closes only the current sub-window; with no current window it does nothing.
    if (QMdiSubWindow* frame = Area->currentSubWindow()) frame->close();
  });
  on("AFileExit", [this] { close(); });

  for (const TViewKindInfo& view : ViewKinds) {
    // The kind is captured by value because view is the loop variable. UpdateActions then runs at
    // once so the check marks include the window just shown.
    on(view.ActionName, [this, kind = view.Kind] {
      ShowView(kind);
      UpdateActions();
    });
  }

  on("AWindowCascad", [this] { Area->cascadeSubWindows(); });
  // Horizontal tiling: horizontal strips, one above the other, each the
  // full width; vertical tiling: vertical strips side by side.
  on("AWindowTitleH", [this] { TileWindows(true); });
  on("AWindowTitleV", [this] { TileWindows(false); });
  on("AWindowPrevious", [this] { ActivateNeighbour(-1); });
  on("AWindowNext", [this] { ActivateNeighbour(1); });
  on("AWindowCloseAll", [this] { CloseAllWindows(); });

  on("AOptionEmluatorMode", [this] { OptionEmluatorMode(); });
  on("AOptionSelectCommPort", [this] { OptionSelectCommPort(); });
  on("AOptionReConnect", [this] { OptionReConnect(); });
  on("ACompileLoadModule", [this] { CompileLoadModule(); });
  on("AHelpFile", [this] { OpenHelpFile(StartDirectory, *UserHost); });
  on("AHelpAboutCompile", [this] { OpenHelpFile(StartDirectory, *UserHost); });
  on("AHelpAbout", [this] { OpenUserGuide(StartDirectory, *UserHost); });
}

void TMainForm::ActivateNeighbour(int step) {
  // By stacking order, as the Windows MDI frame does: "next" brings up the
  // window behind the front one and sends the front one to the back, so
  // repeating it visits every window, most recently active first;
  // "previous" brings up the window at the back.
  const QList<QMdiSubWindow*> frames = Area->subWindowList(QMdiArea::StackingOrder);  // back to front
  // With no windows, both directions do nothing. With a single window, "previous" re-activates it,
  // while "next" returns at the size check below.
  if (frames.isEmpty()) return;
  QMdiSubWindow* front = frames.back();
  if (step < 0) {
    ActivateFrame(frames.front());
    return;
  }
  if (frames.size() < 2) return;
  // Example: in stacking order A, B, C, with C at the front, "next" activates B and sends C to the
  // back, giving C, A, B. Repeating it brings up A, then C.
  ActivateFrame(frames[frames.size() - 2]);
  front->lower();
}

// Only visible, non-minimised windows are tiled, in creation order.
void TMainForm::TileWindows(bool horizontal) {
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* frame : Area->subWindowList(QMdiArea::CreationOrder))
    if (frame->isVisible() && !frame->isMinimized()) shown << frame;
  if (shown.isEmpty()) return;
  const QRect area = Area->viewport()->rect();
  const int count = static_cast<int>(shown.size());
  // The strips divide the viewport's height (horizontal tiling) or its width (vertical tiling).
  const int extent = horizontal ? area.height() : area.width();
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow* frame = shown[i];
    // A maximised window is first restored to normal so that it takes its strip's geometry.
    if (frame->isMaximized()) frame->showNormal();
    // The bounds use integer division on extent*i, so the strips meet without gaps and together
    // cover the whole extent. Example: height 100 with 3 windows gives 0–33, 33–66 and 66–100, so
    // the heights are 33, 33 and 34.
    const int from = extent * i / count;
    const int to = extent * (i + 1) / count;
    if (horizontal)
      frame->setGeometry(0, from, area.width(), to - from);
    else
      frame->setGeometry(from, 0, to - from, area.height());
  }
}

// Each menu is owned by the frame and recorded with its group in FrameMenuList. FrameMenus hands
// out this list for merging with a child's menus, and ApplyMenuBar receives it at the end.
void TMainForm::CreateMenus() {
  auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // Only the first character is tested, so any name that starts with '-' becomes a separator.
      if (name[0] == '-')
        menu->addSeparator();
      else
        menu->addAction(Action(QString::fromLatin1(name)));
    }
  };
  auto menu = [this](const char* caption, const char* objectName, int group) {
    auto* m = new QMenu(QString::fromUtf8(caption), this);
    m->setObjectName(QString::fromLatin1(objectName));
    FrameMenuList << TMenuGroup{group, m};
    return m;
  };

  MenuFile = menu("文件(&F)", "MenuFile", MenuGroupFile);
  add(MenuFile,
      {"AFileNew", "AFileOpen", "AFileClose", "-", "AFileOutList", "AFileSaveROM", "AFileSaveRAM", "-", "AFileExit"});
  // The recent-file entries go after Exit in the File menu. Source paths go to OpenSourceFile and
  // project paths to the build commands. Builds is dereferenced only when an entry is chosen, so
  // it must exist by then.
  RecentMenu = new TRecentFilesMenu(*Recent, this);
  RecentMenu->Attach(MenuFile);
  connect(RecentMenu, &TRecentFilesMenu::SourceChosen, this, [this](const QString& path) { OpenSourceFile(path); });
  connect(RecentMenu, &TRecentFilesMenu::ProjectChosen, this,
          [this](const QString& path) { Builds->OpenProjectFile(path); });

  QMenu* compile = menu("编译(&C)", "MenuCompile", MenuGroupFrame);
  add(compile, {"ACompileLink", "ACompileLinkLoad", "-", "ACompileLoadModule", "ACompileBrowseModule", "-",
                "ACompileOption", "ACompileLoadFileInfo"});

  MenuDebug = menu("调试(&D)", "MenuDebug", MenuGroupFrame);
  add(MenuDebug, {"ADebugRun",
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
                  "-"});
  // The two experiment submenus and the separator after them stay hidden
  // in the frame's Debug menu; the debug window's pop-up shows its own pair.
  const TExperimentMenus experiments = AddExperimentSubmenus(MenuDebug, this, [this](uint16_t entry) { SetPC(entry); });
  experiments.Software->menuAction()->setVisible(false);
  experiments.Hardware->menuAction()->setVisible(false);
  // This separator is added hidden, together with the two submenus above it.
  MenuDebug->addSeparator()->setVisible(false);
  add(MenuDebug, {"ADebugUseInterrupt"});

  QMenu* project = menu("工程(&P)", "MenuProject", MenuGroupFrame);
  add(project, {"AProjectNew", "AProjectOpen", "AProjectEdit", "AProjectClose", "-", "AProjectFileList"});

  QMenu* option = menu("设置(&S)", "MenuOption", MenuGroupFrame);
  add(option, {"AOptionEmluatorMode", "AOptionSelectCommPort", "-", "AOptionReConnect"});

  QMenu* view = menu("视图(&V)", "MenuView", MenuGroupFrame);
  add(view, {"AViewDebug", "AViewRegist", "AViewMemory1", "AViewMemory2", "AViewVariable", "AViewStack", "AViewCLMsg"});

  MenuWindow = menu("窗口(&W)", "MenuWindow", MenuGroupFrame);
  add(MenuWindow, {"AWindowCascad", "AWindowTitleH", "AWindowTitleV", "-", "AWindowPrevious", "AWindowNext", "-",
                   "AWindowCloseAll"});
  // The list of child windows belongs after this separator, which starts hidden. RebuildWindowMenu
  // runs every time the menu is about to open, so the list reflects the windows open at that
  // moment.
  WindowListSeparator = MenuWindow->addSeparator();
  WindowListSeparator->setData(12345);
  WindowListSeparator->setVisible(false);
  connect(MenuWindow, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowMenu);

  QMenu* help = menu("帮助(&H)", "MenuHelp", MenuGroupFrame);
  add(help, {"AHelpFile", "AHelpAboutCompile", "AHelpAbout"});

  // At this point no child is merged yet, so the bar shows only the frame's own menus.
  ApplyMenuBar(FrameMenuList);
}

void TMainForm::CreateToolBar() {
  MainToolBar = addToolBar(QStringLiteral("ToolBar"));
  MainToolBar->setObjectName(QStringLiteral("ToolBar"));
  MainToolBar->setMovable(false);
  MainToolBar->setIconSize(QSize(16, 16));
  MainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto add = [this](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (name[0] == '-')
        MainToolBar->addSeparator();
      else
        MainToolBar->addAction(Action(QString::fromLatin1(name)));
    }
  };
  // As in the menus, "-" entries become separators.
  add({"AFileNew", "AFileOpen", "-", "AProjectOpen", "ACompileLinkLoad", "-", "ACompileLoadModule"});
  // The module browser's button carries the caption "浏览" instead of an image.
  BrowseButton = new QToolButton(MainToolBar);
  BrowseButton->setObjectName(QStringLiteral("BtnBrowseModule"));
  BrowseButton->setText(QStringLiteral("浏览"));
  BrowseButton->setToolTip(Action(QStringLiteral("ACompileBrowseModule"))->toolTip());
  BrowseButton->setStatusTip(Action(QStringLiteral("ACompileBrowseModule"))->statusTip());
  BrowseButton->setAutoRaise(true);
  // Clicking the button triggers the module-browse action, so it runs the same handler as the menu
  // entry and the Ctrl+F3 shortcut.
  connect(BrowseButton, &QToolButton::clicked, Action(QStringLiteral("ACompileBrowseModule")), &QAction::trigger);
  MainToolBar->addWidget(BrowseButton);
  add({"-", "ADebugRun", "ADebugStep", "ADebugStepOver", "ADebugSetClearBreakPoint", "ADebugRunToCursor",
       "ADebugResetRun", "ADebugStop", "ADebugReset", "-", "AOptionReConnect", "-", "AWindowCascad", "AWindowTitleH",
       "AWindowTitleV", "-", "AFileExit", "-"});
  // The gauge has a fixed width and a range of 0..10, and shows no percentage text.
  Gauge = new QProgressBar(MainToolBar);
  Gauge->setObjectName(QStringLiteral("GaugeCompile"));
  Gauge->setFixedWidth(89);
  Gauge->setRange(0, 10);
  Gauge->setValue(0);
  Gauge->setTextVisible(false);
  // A widget placed on a tool bar is shown and hidden through the action that addWidget returns,
  // not through the widget itself. That is why the gauge is hidden here and GaugeVisible exists.
  GaugeAction = MainToolBar->addWidget(Gauge);
  GaugeAction->setVisible(false);
  MainToolBar->addSeparator();
}

void TMainForm::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(true);
  // Panels 0 to 2 get fixed widths of 120, 60 and 80. Panel 3 has a stretch factor of 1, so it
  // takes the remaining width and can shrink to 1 pixel.
  static const int Widths[] = {120, 60, 80};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (i < 3)
      label->setFixedWidth(Widths[i]);
    else
      label->setMinimumWidth(1);
    bar->addPermanentWidget(label, i == 3 ? 1 : 0);
    // Panels keeps the labels in index order; SetStatusText, StatusText and StatusPanel address
    // them by that index.
    Panels[static_cast<size_t>(i)] = label;
  }
  Panels[2]->setText(QStringLiteral("等待状态"));
  // The emulator link: its port and state, or the offline simulator.
  LinkPanel = new QLabel(bar);
  LinkPanel->setObjectName(QStringLiteral("StatusLink"));
  LinkPanel->setFrameShape(QFrame::Panel);
  LinkPanel->setFrameShadow(QFrame::Sunken);
  // The link panel is inserted at position 0, so it sits to the left of panel 0 among the
  // permanent widgets.
  bar->insertPermanentWidget(0, LinkPanel);
}

}  // namespace wb51
