#pragma once
// The workbench frame: an MDI main window with the menu bar, the tool bar
// (with the progress gauge), the four-panel status bar and the action list
// through which every frame command runs. It owns the shared objects of the
// workbench (target image, snapshot image, settings, project, serial link,
// loaded program, breakpoint list), opens and tracks the view windows (one
// per kind, in seven slots) and the source editors (one per path), merges
// the menus of the active child window into its menu bar and keeps the
// Window menu's list of child windows.
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common/Host.h"
#include "common/LongIntList.h"
#include "mcu/Cpu.h"
#include "mdi/ChildHost.h"
#include "mdi/MdiChild.h"
#include "mdi/NumberInput.h"
#include "project/ViewKind.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class QTimer;
class QToolButton;

namespace wb51 {

class ISerialDevice;
class TBuildCommands;
class TDlgEmluatorMode;
class TMachineSim;
class TStopwatchModel;
class TWinPorts;
class TWinTerminal;
class TDlgInputNum;
class TDlgSelectPort;
class TDlgBrowseBreakPoint;
class TDlgBrowseModule;
class TDlgLoadInfo;
class TDlgOutList;
class TDlgRegistorMange;
class TOmf;
class TOption;
struct TWindowPlacement;
class TPort;
class TProject;
class TQtHost;
class TRecentFiles;
class TRecentFilesMenu;
class TWinDebug;
class TWinSourceFile;
struct TExecPlan;

class TMainForm : public QMainWindow, public ICpuObserver, public IChildHost, public INumberInput {
  Q_OBJECT
 public:
  // How StartUp treats the port selection dialog.
  enum class TPortDialog {
    Ask,     // show it modally (the program's normal start)
    Accept,  // behave as if it was confirmed with the stored port choice
    Cancel,  // behave as if it was cancelled: stay offline
  };

  struct TOptions {
    // Full path of the settings file; empty: the platform's place for
    // "kpx51m.dsk" (the configuration directory on Linux, the start
    // directory on Windows).
    QString SettingsFile;
    // Full path of "kpx51n.ini"; empty: its platform place.
    QString DesktopIniFile;
    // The user-interaction host; null: the frame's own Qt host.
    IHost* Host = nullptr;
    // The serial device of the link; null: the frame's own QSerialPort device.
    ISerialDevice* Device = nullptr;
  };

  TMainForm();
  explicit TMainForm(const TOptions& options);
  ~TMainForm() override;

  static QString ProductTitle();

  // The rest of the program start after the frame exists: the port
  // selection dialog, and on confirmation OpenPort, ResetTarget (with the
  // initialisation download) and RefreshAfterStop.
  void StartUp(TPortDialog dialog = TPortDialog::Ask);

  // ---- Shared objects ----
  TCPU& Cpu() const { return *CpuImage; }
  TCPU& PreviousState() const { return *Previous; }
  TOption& Option() const { return *Options; }
  TProject& Project() const { return *CurrentProject; }
  TPort& Port() const { return *Link; }
  // The whole-machine simulator; the link uses it offline while the
  // peripheral simulation is on.
  TMachineSim& Machine() const { return *MachineModel; }
  // The simulator while it is in use (offline, peripheral simulation on), else null.
  TMachineSim* ActiveMachine() const;
  // Turns the peripheral simulation on or off (设置 > 外设仿真); offline
  // and idle the target is reset, so the program starts on the chosen model.
  void SetPeripheralSim(bool on);
  TWinTerminal* TerminalWindow() const;
  TWinPorts* PortsWindow() const;
  // Opens (or brings to the front) the serial terminal and the port panel.
  TWinTerminal* ShowTerminal();
  TWinPorts* ShowPorts();
  // The status bar's cycle counter and stopwatch texts, and the stopwatch's reset.
  QString CycleCounterText() const;
  QString StopwatchText() const;
  void ResetStopwatch();
  // 设置 > 晶振频率...: asks the frequency in MHz for the stopwatch.
  void ChooseCrystal();
  TOmf& Omf() const { return *Program; }
  TLongIntList& BreakpointTable() const { return *Breakpoints; }
  // The project, build and option commands with the build driver and their
  // dialogs (MainFormBuild.h).
  TBuildCommands& BuildCommands() const { return *Builds; }
  IHost& Host() const { return *UserHost; }
  // The frame's own Qt host (null when the host was given in TOptions).
  TQtHost* QtHost() const { return OwnHost.get(); }
  QString StartDir() const { return StartDirectory; }
  TDlgEmluatorMode* DlgEmluatorMode() const { return EmluatorModeDialog; }
  TDlgSelectPort* DlgSelectPort() const { return SelectPortDialog; }
  TDlgInputNum* DlgInputNum() const { return InputNumDialog; }

  // ---- Actions, menus, bars ----
  // The action of ActionListMain with that object name (e.g. "ADebugRun"), or null.
  QAction* Action(const QString& name) const;
  const QList<QAction*>& ActionListMain() const { return AllActions; }
  QList<TMenuGroup> FrameMenus() const { return FrameMenuList; }
  QMenu* WindowMenu() const { return MenuWindow; }
  QMenu* FileMenu() const { return MenuFile; }
  QToolBar* ToolBar() const { return MainToolBar; }
  QProgressBar* GaugeCompile() const { return Gauge; }
  bool GaugeVisible() const;

  // Status-bar panels 0..3.
  void SetStatusText(int panel, const QString& text);
  QString StatusText(int panel) const;
  QLabel* StatusPanel(int panel) const;
  QLabel* LinkStatusPanel() const { return LinkPanel; }

  // Runs every Update handler: enabling, check marks, the Stop action and
  // the gauge. Called whenever the event loop is about to wait.
  void UpdateActions();

  // ---- Child windows ----
  // Shows the window of a view kind, creating it when its slot is empty.
  TMdiChild* ShowView(TViewKind kind);
  // The window in a view slot, or null.
  TMdiChild* View(TViewKind kind) const;
  TWinDebug* DebugWindow() const;
  // Brings the editor of exactly this path to the front, or opens a new one.
  TWinSourceFile* OpenSourceFile(const QString& path);
  // A new editor named <working directory>/Untitled.asm.
  TWinSourceFile* NewSourceFile();
  // Child windows in the frame's order: the front-most first.
  QList<TMdiChild*> ChildWindows() const;
  TMdiChild* ActiveChild() const;
  QMdiArea* MdiArea() const { return Area; }
  // Closes every child window, from the last in the frame's order to the
  // first; a window that refuses (an editor whose save question is
  // cancelled) stays open.
  void CloseAllWindows();
  // Posted request to reopen the register window: runs ShowView(0) after
  // the current handler returns.
  void PostReopenRegisterWindow();

  // IChildHost: a closing child leaves its slot and the merged menus;
  // view windows leave their bounds.
  void ChildClosed(TMdiChild* child) override;
  void StoreViewBounds(TViewKind kind, const QRect& bounds) override;
  QIcon ChildIcon() const override { return windowIcon(); }
  QRect SavedViewBounds(TViewKind kind) const;
  // Bounds from the settings as a rectangle, each number clamped to a sane
  // range first.
  static QRect SafeBounds(const TWindowPlacement& place);
  // First start: the default view bounds, laid out for a 640 x 480 frame,
  // scaled to the frame's size (never made smaller).
  static void ScaleDefaultViewBounds(TOption& option, QSize frame);

  // ---- Recent files ----
  void AddRecentFile(const QString& path);
  QStringList RecentFiles() const;
  TRecentFiles& RecentFileList() const { return *Recent; }
  // Appends the recent-file separator and entries to a File menu.
  void AttachRecentFiles(QMenu* fileMenu);

  // ---- Execution and loading ----
  // The refresh sequence after every execution command.
  void RefreshAfterStop();
  void ShowPCInDebug();
  void RepaintViews();
  void RefreshSequence();
  bool AutoStepActive() const;
  void SetAutoStepActive(bool active);
  // An execution command (run, step, automatic stepping...) is waiting for
  // the target; closing the workbench now is deferred until it returns.
  bool ExecutionInProgress() const;
  // Sets the PC (the Set PC commands and the experiment menus), shows it in
  // the debug window and repaints the views.
  void SetPC(uint16_t pc);
  // INumberInput: the number input dialog with its code-label list shown.
  std::optional<uint32_t> AskAddress(const std::string& caption, uint32_t initial) override;
  // INumberInput: the number input dialog without the code labels.
  std::optional<uint32_t> AskValue(const std::string& caption, uint32_t initial) override;
  // The one-line input box (caption, prompt, proposed text); nullopt when
  // cancelled. Replaced by tests.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& initial)> AskText;
  // The save dialog of the listing and memory files (filters *.bin, *.lst,
  // *.*; starts in the working directory); empty when cancelled. Replaced by tests.
  std::function<QString()> ChooseSaveFile;
  // The view and file commands of MainFormViews.cpp.
  void BrowseModules();
  void ShowLoadInfo();
  void AddWatch();
  void BrowseBreakpoints();
  void OutputListFile();
  // tag 0: program memory (AFileSaveROM), 1: external data memory (AFileSaveRAM).
  void SaveMemory(int tag);
  void ManageRegisters();
  void ReloadDefaultRegisters();
  TDlgBrowseModule* DlgBrowseModule() const { return BrowseModuleDialog; }
  TDlgLoadInfo* DlgLoadInfo() const { return LoadInfoDialog; }
  TDlgBrowseBreakPoint* DlgBrowseBreakPoint() const { return BreakpointDialog; }
  TDlgOutList* DlgOutList() const { return OutListDialog; }
  TDlgRegistorMange* DlgRegistorMange() const { return RegisterManagerDialog; }
  // The program-loading sequence with its effects on the windows.
  // Where a program to load comes from: the load command, or a build.
  enum class TLoadOrigin { File, Build };
  void LoadProgram(const QString& fileName, TLoadOrigin origin = TLoadOrigin::File);
  // Asks for the module to load; replaced by tests. Returns an empty text
  // when the user cancels.
  std::function<QString()> ChooseModuleFile;
  // Asks for a source file to open; replaced by tests.
  std::function<QString()> ChooseSourceFile;

  // ICpuObserver
  void RunningChanged(bool running) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateDialogs();
  // Project, build and option commands (MainFormBuild.cpp).
  void CreateBuildCommands();
  void UpdateBuildCommands();
  TMdiChild* CreateMessageWindow();
  // The peripheral-simulation switch, the terminal and port-panel commands
  // and the cycle counter and stopwatch of the status bar.
  void CreateMachineCommands();
  void UpdateMachineCommands();
  QAction* AddAction(const char* name, const char* caption, const char* hint, const QKeySequence& key);
  void ConnectHandlers();
  void ConnectDebugHandlers();
  // The register, memory and variable windows and the commands of
  // MainFormViews.cpp.
  void CreateViewDialogs();
  void ConnectViewHandlers();
  void UpdateViewCommands();
  TMdiChild* CreateDataView(TViewKind kind);
  // Closes the register window and has it created anew after the current
  // handler returns (its cells follow the register set).
  void RecreateRegisterWindow();
  void FirstShow();
  void RebuildWindowMenu();
  void TileWindows(bool horizontal);
  // Activates the next (step 1) or previous (step -1) child window in
  // stacking order.
  void ActivateNeighbour(int step);
  void MergeChildMenus();
  void ApplyMenuBar(const QList<TMenuGroup>& menus);
  TChildFrame* AddChild(TMdiChild* child);
  // A new, active editor window.
  TWinSourceFile* AddEditor();
  // Where a new editor window goes.
  QRect EditorBounds() const;
  // Brings a child frame to the front (restoring it when minimised) and
  // activates it; null does nothing.
  void ActivateFrame(QMdiSubWindow* frame);
  TMdiChild* CreateView(TViewKind kind);
  // A new debug window on the frame's objects, its requests connected.
  TWinDebug* CreateDebugWindow();
  void ShowHint(const QString& hint);
  void SaveDesktop();
  void LoadDesktop();
  QString DesktopIniPath() const;

  // Execution commands.
  void DebugRun();
  void DebugRunToAddress();
  void DebugRunToCursor();
  void DebugStep();
  void DebugStepOver();
  void DebugAutoStep(bool over);
  void DebugSetClearBreakPoint();
  void DebugReset();
  void DebugResetRun();
  void DebugStop();
  void DebugSetPC();
  void DebugSetCurPC();
  bool LineBreakpointMode() const;
  // Carries out an execution command: snapshot of the image, the plan on
  // the link, the refresh sequence.
  void Execute(const TExecPlan& plan);
  class TExecutionScope;
  int DebugCaretAddress() const;
  void OptionEmluatorMode();
  void OptionSelectCommPort();
  void OptionReConnect();
  // Opens the chosen port, resets the emulator (with its initialisation
  // download when needed) and has the next refresh read its stop record.
  void ConnectEmulator();
  void CompileLoadModule();

  QString StartDirectory;
  QString SettingsPath;
  QString IniPath;
  bool FirstShown = false;
  bool DesktopLoaded = false;  // the editors of the last run were reopened
  bool Closing = false;
  bool Updating = false;
  int ExecutionDepth = 0;      // execution commands in progress (nested waits)
  bool CloseAfterRun = false;  // a close was asked for during one

  // Shared objects, created in this order and released in the reverse
  // order named by the destructor.
  std::unique_ptr<TCPU> CpuImage;
  std::unique_ptr<TCPU> Previous;
  std::unique_ptr<TOption> Options;
  std::unique_ptr<TProject> CurrentProject;
  std::unique_ptr<ISerialDevice> OwnDevice;
  std::unique_ptr<TPort> Link;
  std::unique_ptr<TMachineSim> MachineModel;  // released after the link that refers to it
  std::unique_ptr<TOmf> Program;
  std::unique_ptr<TLongIntList> Breakpoints;
  std::unique_ptr<TRecentFiles> Recent;
  std::unique_ptr<TQtHost> OwnHost;
  IHost* UserHost = nullptr;

  std::array<QPointer<TMdiChild>, ViewKindCount> Slots;
  QPointer<TMdiChild> MergedChild;

  QHash<QString, QAction*> ActionsByName;
  QList<QAction*> AllActions;
  QList<TMenuGroup> FrameMenuList;
  QMenu* MenuFile = nullptr;
  QMenu* MenuWindow = nullptr;
  QMenu* MenuDebug = nullptr;
  QAction* WindowListSeparator = nullptr;
  QToolBar* MainToolBar = nullptr;
  QToolButton* BrowseButton = nullptr;
  QProgressBar* Gauge = nullptr;
  QAction* GaugeAction = nullptr;
  std::array<QLabel*, 4> Panels{};
  QLabel* LinkPanel = nullptr;  // "COM1 已连接" or "脱机仿真"
  struct {
    QString Folder;  // where the last program was loaded from
    QString Filter;  // and the filter then chosen
  } LoadDialogState;
  QMdiArea* Area = nullptr;
  TRecentFilesMenu* RecentMenu = nullptr;
  std::unique_ptr<TStopwatchModel> Stopwatch;
  QLabel* CycleLabel = nullptr;
  QToolButton* StopwatchButton = nullptr;
  QTimer* MachineStatusTimer = nullptr;  // runs while the target runs

  TDlgEmluatorMode* EmluatorModeDialog = nullptr;
  TDlgSelectPort* SelectPortDialog = nullptr;
  TDlgInputNum* InputNumDialog = nullptr;
  TDlgBrowseModule* BrowseModuleDialog = nullptr;
  TDlgLoadInfo* LoadInfoDialog = nullptr;
  TDlgBrowseBreakPoint* BreakpointDialog = nullptr;
  TDlgOutList* OutListDialog = nullptr;
  TDlgRegistorMange* RegisterManagerDialog = nullptr;
  bool NumberInputShowsLabels = false;

  // Released first: it refers to the settings, the project and the host.
  std::unique_ptr<TBuildCommands> Builds;
};

}  // namespace wb51
