#include "shell/MainForm.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "editor/WinCompileLinkMsg.h"
#include "editor/WinSrcFile.h"
#include "link/DlgEmluatorMode.h"
#include "link/DlgSelectPort.h"
#include "link/Port.h"
#include "mcu/MachineSim.h"
#include "mdi/ExperimentMenus.h"
#include "mdi/ProductTitle.h"
#include "mdi/ViewKinds.h"
#include "objcode/Omf.h"
#include "platform/AppPaths.h"
#include "platform/QtHost.h"
#include "platform/QtSerialDevice.h"
#include "project/Option.h"
#include "project/Project.h"
#include "shell/DesktopFiles.h"
#include "shell/HelpCommands.h"
#include "shell/MainFormBuild.h"
#include "shell/RecentFiles.h"
#include "shell/RecentFilesMenu.h"
#include "shell/ToolIcons.h"
#include "shell/WinStack.h"
#include "views/DlgInputNum.h"
#include "views/StopwatchModel.h"
#include "views/WinDebug.h"
#include "views/WinMemory.h"
#include "views/WinPorts.h"
#include "views/WinRegist.h"
#include "views/WinTerminal.h"
#include "views/WinVariable.h"

namespace wb51 {

QString TMainForm::ProductTitle() { return wb51::ProductTitle(); }

TMainForm::TMainForm() : TMainForm(TOptions()) {}

TMainForm::TMainForm(const TOptions& options) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ProductTitle());
  setWindowIcon(ToolIcon(QStringLiteral("ADebugRun")));

  // Start directory, the settings and desktop files' full paths, an empty
  // recent list (the view slots start empty).
  StartDirectory = QDir::currentPath();
  SettingsPath = options.SettingsFile.isEmpty() ? SettingsFilePath(StartDirectory) : options.SettingsFile;
  IniPath = options.DesktopIniFile.isEmpty() ? wb51::DesktopIniPath(StartDirectory) : options.DesktopIniFile;
  Recent = std::make_unique<TRecentFiles>();

  if (options.Host) {
    UserHost = options.Host;
  } else {
    OwnHost = std::make_unique<TQtHost>(this);
    UserHost = OwnHost.get();
  }

  Area = new QMdiArea(this);
  Area->setObjectName(QStringLiteral("MdiArea"));
  Area->setActivationOrder(QMdiArea::CreationOrder);
  setCentralWidget(Area);

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  if (OwnHost) {
    OwnHost->SetTitle(ProductTitle());
    OwnHost->SetGauge(Gauge);
  }

  // The shared objects, in this order.
  CpuImage = std::make_unique<TCPU>();
  Previous = std::make_unique<TCPU>();
  Options = std::make_unique<TOption>(SettingsPath.toStdString(), CpuImage.get(), Previous.get());
  const bool haveSettings = Options->Load() == 0;
  CurrentProject = std::make_unique<TProject>();
  CurrentProject->AddRecentFile = [this](const std::string& path) { AddRecentFile(QString::fromStdString(path)); };
  ISerialDevice* device = options.Device;
  if (!device) {
    OwnDevice = std::make_unique<TQtSerialDevice>();
    device = OwnDevice.get();
  }
  Link = std::make_unique<TPort>(*CpuImage, *UserHost, *device, Options->Emulator);
  MachineModel = std::make_unique<TMachineSim>(*CpuImage);
  Link->Machine = Options->PeripheralSim ? MachineModel.get() : nullptr;
  Program = std::make_unique<TOmf>(*CpuImage, *UserHost);
  Breakpoints = std::make_unique<TLongIntList>();

  CpuImage->Observer = this;
  Link->CodeBeginProvider = [this] { return Program->CodeBegin; };
  Link->TargetWasReset = [this] {
    for (TMdiChild* child : ChildWindows())
      if (child->ViewKind() == TViewKind::Debug || child->ViewKind() == TViewKind::Memory1 ||
          child->ViewKind() == TViewKind::Memory2)
        child->RepaintView();
  };
  Link->AutoStep.Changed = [this](bool) { RunningChanged(CpuImage->Running); };
  // A lost line closed the port: the frame shows it at once; asked to
  // connect again, it reconnects once the command in progress has returned.
  Link->LinkDropped = [this](bool again) {
    RunningChanged(false);
    UpdateActions();
    if (again) QTimer::singleShot(0, this, [this] { OptionReConnect(); });
  };
  // The debug window drops its references into the program before a load
  // empties the tree.
  Program->BeforeClear = [this] {
    if (TWinDebug* debug = DebugWindow()) debug->ResetView();
  };

  // No automatic stepping; the Stop action follows.
  Link->AutoStep.Set(false);
  RunningChanged(false);

  // The main window's bounds from the settings. A position no screen shows
  // any more (a monitor that was removed) is left to the window system.
  // Without a settings file the window takes 80 % of the screen, centred.
  const QRect saved = SafeBounds(Options->MainWindow);
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (!haveSettings && !screens.isEmpty()) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(screen.width() * 4 / 5, screen.height() * 4 / 5);
    setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
    ScaleDefaultViewBounds(*Options, size);
  } else {
    const QRect corner(saved.topLeft(), QSize(64, 32));
    if (screens.isEmpty() || std::any_of(screens.begin(), screens.end(), [&](QScreen* screen) {
          return screen->availableGeometry().intersects(corner);
        }))
      move(saved.topLeft());
    resize(std::max(saved.width(), 200), std::max(saved.height(), 150));
  }

  // Offline reset of the image.
  Link->ResetTarget();

  CreateDialogs();
  CreateMachineCommands();
  CreateBuildCommands();

  connect(Area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { MergeChildMenus(); });
  // Update handlers run whenever the event loop is about to wait.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::UpdateActions);
  UpdateActions();
}

TMainForm::~TMainForm() {
  Closing = true;
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) disconnect(dispatcher, nullptr, this, nullptr);
  // The child windows go first, so the view windows store their bounds into
  // the settings before the settings are written.
  // Closed frames waiting for their deferred deletion are found too. No
  // window is maximised in passing while the others go.
  Area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  const QList<TChildFrame*> frames = Area->findChildren<TChildFrame*>();
  for (TChildFrame* frame : frames) delete frame;
  MergedChild = nullptr;

  // The main window's bounds are stored whatever its state.
  Options->MainWindow = {x(), y(), width(), height()};
  CpuImage->Observer = nullptr;
  Breakpoints.reset();
  Program.reset();
  Link.reset();
  Options->Save();
  Options.reset();
  CurrentProject.reset();
  Previous.reset();
  CpuImage.reset();
  Recent.reset();
}

void TMainForm::CreateDialogs() {
  EmluatorModeDialog = new TDlgEmluatorMode(this);
  SelectPortDialog = new TDlgSelectPort(this);
  InputNumDialog = new TDlgInputNum(this);
  InputNumDialog->SetOmf(Program.get());
  InputNumDialog->SetHost(UserHost);
  CreateViewDialogs();
  if (OwnHost) {
    OwnHost->SetNumberInput([this](const std::string& caption, uint32_t initial) -> std::optional<uint32_t> {
      // The caption says what is asked for (the PC, a load address...).
      InputNumDialog->setWindowTitle(caption.empty() ? QStringLiteral("输入数据") : QString::fromStdString(caption));
      InputNumDialog->SetValue(static_cast<int32_t>(initial));
      if (!InputNumDialog->Execute(NumberInputShowsLabels)) return std::nullopt;
      return static_cast<uint32_t>(InputNumDialog->Value());
    });
  }
}

std::optional<uint32_t> TMainForm::AskAddress(const std::string& caption, uint32_t initial) {
  NumberInputShowsLabels = true;
  std::optional<uint32_t> value = UserHost->AskNumber(caption, initial);
  NumberInputShowsLabels = false;
  return value;
}

void TMainForm::StartUp(TPortDialog dialog) {
  bool confirmed = false;
  switch (dialog) {
    case TPortDialog::Ask:
      confirmed = SelectPortDialog->Execute(Options->Emulator);
      break;
    case TPortDialog::Accept:
      confirmed = true;
      break;
    case TPortDialog::Cancel:
      confirmed = false;
      break;
  }
  if (!confirmed) return;
  ConnectEmulator();
  RefreshAfterStop();
}

// ---------------------------------------------------------------- status bar

void TMainForm::SetStatusText(int panel, const QString& text) {
  if (panel < 0 || panel > 3) return;
  Panels[static_cast<size_t>(panel)]->setText(text);
}

QString TMainForm::StatusText(int panel) const {
  if (panel < 0 || panel > 3) return {};
  return Panels[static_cast<size_t>(panel)]->text();
}

QLabel* TMainForm::StatusPanel(int panel) const {
  if (panel < 0 || panel > 3) return nullptr;
  return Panels[static_cast<size_t>(panel)];
}

void TMainForm::ShowHint(const QString& hint) {
  // The long part of a hint follows a "|"; a hint without one is all long.
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  SetStatusText(3, bar < 0 ? hint : hint.mid(bar + 1));
}

bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void TMainForm::RunningChanged(bool running) {
  if (Panels[2]) SetStatusText(2, running ? QStringLiteral("正在运行...") : QStringLiteral("等待状态"));
  if (QAction* stop = Action(QStringLiteral("ADebugStop")))
    stop->setEnabled(running || (Link && Link->AutoStep.Active));
  if (MachineStatusTimer) {
    if (running) {
      MachineStatusTimer->start();
    } else {
      MachineStatusTimer->stop();
      UpdateMachineCommands();
    }
  }
  if (MainToolBar) MainToolBar->repaint();
  if (statusBar()) statusBar()->repaint();
}

bool TMainForm::AutoStepActive() const { return Link->AutoStep.Active; }

void TMainForm::SetAutoStepActive(bool active) { Link->AutoStep.Set(active); }

// ---------------------------------------------------------------- lifecycle

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FirstShown) {
    FirstShown = true;
    FirstShow();
  }
}

void TMainForm::FirstShow() {
  // The view windows open at the last exit come back; the message window
  // has no flag and never does.
  for (const TViewKindInfo& view : ViewKinds)
    if (view.ReopensAtStart && Options->ViewOpen[ViewIndex(view.Kind)]) ShowView(view.Kind);
  Options->ViewOpen.fill(0);
  // The editor files of the last run open once the window is on the
  // screen, so a start with large files never shows an empty frame for long.
  QTimer::singleShot(0, this, [this] {
    LoadDesktop();
    DesktopLoaded = true;
    UpdateActions();
  });
  UpdateActions();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A run or automatic stepping waits in a nested event loop below this
  // call: stop the target, let the command return and close afterwards.
  if (ExecutionDepth > 0) {
    CloseAfterRun = true;
    Link->StopTarget();
    event->ignore();
    return;
  }
  // A build waits for its tools the same way: they are stopped, and the
  // workbench closes once the build command has returned.
  if (Builds && Builds->Running()) {
    Builds->Stop(/*closeAfter=*/true);
    event->ignore();
    return;
  }
  // Every child window may refuse; an editor whose save question is
  // cancelled keeps the whole workbench open.
  for (TMdiChild* child : ChildWindows()) {
    if (!child->CloseQuery()) {
      event->ignore();
      return;
    }
  }
  // A run or an automatic step loop still waiting further down the stack
  // ends now, so the event loop can finish.
  if (CpuImage->Running || Link->AutoStep.Active) Link->StopTarget();
  for (const TViewKindInfo& view : ViewKinds)
    if (view.ReopensAtStart && Slots[ViewIndex(view.Kind)]) Options->ViewOpen[ViewIndex(view.Kind)] = 1;
  SaveDesktop();
  Builds->ProjectClose();
  event->accept();
}

QString TMainForm::DesktopIniPath() const { return IniPath; }

void TMainForm::SaveDesktop() {
  // Closed before the last run's editors were back: the list stays as it was.
  if (!DesktopLoaded) return;
  QStringList editors;
  for (TMdiChild* child : ChildWindows())
    if (auto* editor = qobject_cast<TWinSourceFile*>(child)) editors << editor->FileName();
  SaveDesktopFiles(IniPath, editors, *Recent);
}

void TMainForm::LoadDesktop() {
  LoadDesktopFiles(IniPath, *Recent, [this](const QString& path) { OpenSourceFile(path); });
}

// ---------------------------------------------------------------- recent files

void TMainForm::AddRecentFile(const QString& path) { Recent->Add(path.toStdString()); }

QStringList TMainForm::RecentFiles() const {
  QStringList list;
  for (const std::string& path : Recent->Items()) list << QString::fromStdString(path);
  return list;
}

void TMainForm::AttachRecentFiles(QMenu* fileMenu) {
  if (RecentMenu) RecentMenu->Attach(fileMenu);
}

// ---------------------------------------------------------------- views

TChildFrame* TMainForm::AddChild(TMdiChild* child) {
  auto* frame = new TChildFrame(child);
  Area->addSubWindow(frame);
  return frame;
}

TMdiChild* TMainForm::CreateView(TViewKind kind) {
  switch (kind) {
    case TViewKind::Regist:
    case TViewKind::Memory1:
    case TViewKind::Memory2:
    case TViewKind::Variable:
      return CreateDataView(kind);
    case TViewKind::Debug:
      return CreateDebugWindow();
    case TViewKind::Stack:
      return new TWinStack(*this);
    case TViewKind::CLMsg:
      return CreateMessageWindow();
    case TViewKind::Terminal:
      return new TWinTerminal(*this, [this] { return ActiveMachine(); });
    case TViewKind::Ports:
      return new TWinPorts(*this, *CpuImage, [this] { return ActiveMachine(); });
  }
  return nullptr;
}

TMdiChild* TMainForm::ShowView(TViewKind kind) {
  QPointer<TMdiChild>& slot = Slots[ViewIndex(kind)];
  if (slot) {
    ActivateFrame(slot->Frame());
    return slot;
  }
  TMdiChild* child = CreateView(kind);
  slot = child;
  TChildFrame* frame = AddChild(child);
  if (const std::optional<TViewKind> record = child->BoundsRecord()) {
    QRect bounds = SavedViewBounds(*record);
    // Inside the visible area: a window from a larger screen or a larger
    // frame is moved in (and made smaller when it cannot fit).
    const QRect area = Area->viewport()->rect();
    if (bounds.isValid() && area.width() > 100 && area.height() > 100) {
      bounds.setSize(bounds.size().boundedTo(area.size()));
      bounds.moveLeft(std::clamp(bounds.left(), 0, area.width() - bounds.width()));
      bounds.moveTop(std::clamp(bounds.top(), 0, area.height() - bounds.height()));
    }
    if (bounds.isValid()) frame->setGeometry(bounds);
  }
  frame->setWindowState(Qt::WindowNoState);
  frame->show();
  Area->setActiveSubWindow(frame);
  return child;
}

void TMainForm::ActivateFrame(QMdiSubWindow* frame) {
  if (!frame) return;
  if (frame->isMinimized()) frame->showNormal();
  frame->show();
  frame->raise();
  Area->setActiveSubWindow(frame);
}

TMdiChild* TMainForm::View(TViewKind kind) const { return Slots[ViewIndex(kind)]; }

TWinDebug* TMainForm::DebugWindow() const { return qobject_cast<TWinDebug*>(View(TViewKind::Debug)); }

void TMainForm::ScaleDefaultViewBounds(TOption& option, QSize frame) {
  // The default bounds were laid out for a 640 x 480 frame; in a larger
  // one they grow with it, keeping the arrangement.
  const TWindowPlacement defaultFrame = TOption().MainWindow;
  const double sx = std::max(1.0, static_cast<double>(frame.width()) / defaultFrame.Width);
  const double sy = std::max(1.0, static_cast<double>(frame.height()) / defaultFrame.Height);
  for (const TViewKindInfo& view : ViewKinds) {
    TWindowPlacement& place = option.*view.Bounds;
    if (place.Width <= 0 || place.Height <= 0) continue;
    place = {static_cast<int32_t>(std::lround(place.Left * sx)), static_cast<int32_t>(std::lround(place.Top * sy)),
             static_cast<int32_t>(std::lround(place.Width * sx)), static_cast<int32_t>(std::lround(place.Height * sy))};
  }
}

QRect TMainForm::SafeBounds(const TWindowPlacement& place) {
  // A damaged settings file may hold any number; clamped first, no
  // arithmetic on the bounds can overflow.
  constexpr int Far = 100000;
  return QRect(std::clamp(place.Left, -Far, Far), std::clamp(place.Top, -Far, Far), std::clamp(place.Width, 0, Far),
               std::clamp(place.Height, 0, Far));
}

QRect TMainForm::SavedViewBounds(TViewKind kind) const {
  const QRect bounds = SafeBounds((*Options).*ViewKindInfo(kind).Bounds);
  if (bounds.width() <= 0 || bounds.height() <= 0) return {};
  return bounds;
}

void TMainForm::StoreViewBounds(TViewKind kind, const QRect& bounds) {
  (*Options).*ViewKindInfo(kind).Bounds = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

void TMainForm::ChildClosed(TMdiChild* child) {
  for (auto& slot : Slots)
    if (slot.data() == child) slot = nullptr;
  if (MergedChild.data() == child) {
    MergedChild = nullptr;
    if (!Closing) QTimer::singleShot(0, this, [this] { MergeChildMenus(); });
  }
}

void TMainForm::PostReopenRegisterWindow() {
  QMetaObject::invokeMethod(
      this, [this] { ShowView(TViewKind::Regist); }, Qt::QueuedConnection);
}

QList<TMdiChild*> TMainForm::ChildWindows() const {
  QList<TMdiChild*> list;
  const QList<QMdiSubWindow*> frames = Area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = frames.crbegin(); it != frames.crend(); ++it)
    if (auto* child = qobject_cast<TMdiChild*>((*it)->widget())) list << child;
  return list;
}

TMdiChild* TMainForm::ActiveChild() const {
  QMdiSubWindow* frame = Area->currentSubWindow();
  return frame ? qobject_cast<TMdiChild*>(frame->widget()) : nullptr;
}

TWinSourceFile* TMainForm::OpenSourceFile(const QString& path) {
  // Exact comparison: the same path in another letter case opens a second editor.
  for (TMdiChild* child : ChildWindows()) {
    auto* editor = qobject_cast<TWinSourceFile*>(child);
    if (editor && editor->FileName() == path) {
      ActivateFrame(editor->Frame());
      return editor;
    }
  }
  TWinSourceFile* editor = AddEditor();
  editor->Load(path);
  return editor;
}

TWinSourceFile* TMainForm::AddEditor() {
  TSourceFileContext context{Option(), Host(), {}, {}, Action(QStringLiteral("AFileExit"))};
  for (const char* name : {"AFileNew", "AFileOpen", "AFileClose"})
    context.FileCommands << Action(QString::fromLatin1(name));
  for (const char* name : {"AFileOutList", "AFileSaveROM", "AFileSaveRAM"})
    context.FileOutputCommands << Action(QString::fromLatin1(name));
  auto* editor = new TWinSourceFile(*this, context);
  AttachRecentFiles(editor->FileMenu());
  connect(editor, &TWinSourceFile::FileNamed, this, &TMainForm::AddRecentFile);
  connect(editor, &TWinSourceFile::StatusChanged, this, [this, editor](const QString& caret, const QString& modified) {
    if (ActiveChild() != editor) return;
    SetStatusText(0, caret);
    SetStatusText(1, modified);
  });
  connect(editor, &TWinSourceFile::StatusCleared, this, [this, editor] {
    if (ActiveChild() != editor && ActiveChild()) return;
    SetStatusText(0, QString());
    SetStatusText(1, QString());
  });
  TChildFrame* frame = AddChild(editor);
  frame->setGeometry(EditorBounds());
  frame->show();
  Area->setActiveSubWindow(frame);
  return editor;
}

QRect TMainForm::EditorBounds() const {
  // Editors take the place a new document window gets by default on
  // Windows: three quarters of the client area, each one a title bar's
  // height lower and to the right of the one before, starting again at the
  // top left when the next one would leave the area.
  const QSize area = Area->viewport()->size();
  const QSize size(std::max(area.width() * 3 / 4, std::min(area.width(), 400)),
                   std::max(area.height() * 3 / 4, std::min(area.height(), 300)));
  const int step = std::max(Area->style()->pixelMetric(QStyle::PM_TitleBarHeight), 16);
  int editors = 0;
  for (TMdiChild* child : ChildWindows())
    if (qobject_cast<TWinSourceFile*>(child)) ++editors;
  const int room = std::max(std::min(area.width() - size.width(), area.height() - size.height()) / step, 0) + 1;
  const int offset = ((editors - 1) % room) * step;
  return QRect(QPoint(offset, offset), size);
}

TWinSourceFile* TMainForm::NewSourceFile() {
  TWinSourceFile* editor = AddEditor();
  editor->StartNew(QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("Untitled.asm"))));
  editor->SetModified(false);
  SetStatusText(1, QString());
  return editor;
}

void TMainForm::CloseAllWindows() {
  // Closing a maximised window must not maximise the next one before it
  // closes too, or that one would lose its stored bounds.
  Area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  const QList<TMdiChild*> children = ChildWindows();
  for (auto it = children.crbegin(); it != children.crend(); ++it)
    if (QMdiSubWindow* frame = (*it)->Frame()) frame->close();
  Area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
}

// ---------------------------------------------------------------- menu merging

void TMainForm::ApplyMenuBar(const QList<TMenuGroup>& menus) {
  QMenuBar* bar = menuBar();
  QList<QAction*> wanted;
  for (const TMenuGroup& m : menus) wanted << m.Menu->menuAction();
  if (bar->actions() == wanted) return;
  bar->clear();
  for (QAction* a : wanted) bar->addAction(a);
}

void TMainForm::MergeChildMenus() {
  if (Closing) return;
  TMdiChild* child = ActiveChild();
  MergedChild = child;
  QList<TMenuGroup> merged;
  const QList<TMenuGroup> own = child ? child->MergeMenus() : QList<TMenuGroup>();
  // Frame menus whose group a child menu brings are replaced; the rest keep
  // their place. Child menus go in by group number after the frame menus of
  // the same or a lower group.
  for (const TMenuGroup& m : FrameMenuList) {
    const bool replaced = std::any_of(own.begin(), own.end(), [&](const TMenuGroup& c) { return c.Group == m.Group; });
    if (!replaced) merged << m;
  }
  for (const TMenuGroup& c : own) {
    if (!c.Menu) continue;
    qsizetype at = 0;
    while (at < merged.size() && merged[at].Group <= c.Group) ++at;
    merged.insert(at, c);
  }
  ApplyMenuBar(merged);
  // An editor that becomes active shows its caret position and modified mark.
  if (auto* editor = qobject_cast<TWinSourceFile*>(child)) editor->ShowStatus();
}

// ---------------------------------------------------------------- window menu

void TMainForm::RebuildWindowMenu() {
  const QList<QAction*> entries = MenuWindow->actions();
  const qsizetype sep = entries.indexOf(WindowListSeparator);
  for (qsizetype i = entries.size() - 1; i > sep; --i) {
    MenuWindow->removeAction(entries[i]);
    delete entries[i];
  }
  const QList<TMdiChild*> children = ChildWindows();
  WindowListSeparator->setVisible(!children.isEmpty());
  for (qsizetype i = 0; i < children.size(); ++i) {
    QPointer<TMdiChild> child = children[i];
    QAction* entry = MenuWindow->addAction(child->windowTitle());
    entry->setData(static_cast<int>(i));
    connect(entry, &QAction::triggered, this, [this, child] {
      if (!child) return;
      ActivateFrame(child->Frame());
      child->setFocus();
    });
  }
}

// ---------------------------------------------------------------- idle updates

bool TMainForm::GaugeVisible() const { return GaugeAction && GaugeAction->isVisible(); }

void TMainForm::UpdateActions() {
  if (Updating || Closing || !Link) return;
  Updating = true;
  const bool hasChild = !Area->subWindowList().isEmpty();
  for (const char* name :
       {"AWindowCascad", "AWindowTitleH", "AWindowTitleV", "AWindowCloseAll", "AWindowPrevious", "AWindowNext"})
    Action(QString::fromLatin1(name))->setEnabled(hasChild);
  for (const TViewKindInfo& view : ViewKinds)
    Action(QString::fromLatin1(view.ActionName))->setChecked(!Slots[ViewIndex(view.Kind)].isNull());
  Action(QStringLiteral("AFileClose"))->setEnabled(ActiveChild() != nullptr);

  // Link: reconnect only while the port is closed; the gauge only while open.
  const bool open = Link->IsOpen();
  Action(QStringLiteral("AOptionReConnect"))->setEnabled(!open);
  if (GaugeAction) GaugeAction->setVisible(open);
  const QString link =
      open ? QString::fromStdString(TPort::PortName(Options->Emulator.PortChoice)) + QStringLiteral(" 已连接")
           : QStringLiteral("脱机仿真");
  if (LinkPanel && LinkPanel->text() != link) {
    LinkPanel->setText(link);
    LinkPanel->setAccessibleName(link);
  }

  // Execution control.
  Action(QStringLiteral("ADebugStop"))->setEnabled(CpuImage->Running || Link->AutoStep.Active);
  Action(QStringLiteral("ADebugClearAllBreakPoint"))->setEnabled(!Breakpoints->Empty());
  const int caret = DebugCaretAddress();
  const bool caretHasCode = caret >= 0;
  Action(QStringLiteral("ADebugRunToCursor"))->setEnabled(caretHasCode);
  Action(QStringLiteral("ADebugSetClearBreakPoint"))->setEnabled(caretHasCode);
  QAction* setCurPC = Action(QStringLiteral("ADebugSetCurPC"));
  setCurPC->setEnabled(caretHasCode);
  setCurPC->setText(caretHasCode ? QString::asprintf("PC = %.4XH", static_cast<unsigned>(caret))
                                 : QStringLiteral("PC = 当前地址"));
  TWinDebug* debug = DebugWindow();
  const bool asmSource = debug && debug->ViewMode() == TViewMode::Source && debug->ShowsAsmSource();
  Action(QStringLiteral("ADebugStepOver"))->setEnabled(!asmSource);
  Action(QStringLiteral("ADebugAutoStepOver"))->setEnabled(!asmSource);

  UpdateViewCommands();
  if (BrowseButton) BrowseButton->setEnabled(Action(QStringLiteral("ACompileBrowseModule"))->isEnabled());
  UpdateMachineCommands();
  UpdateBuildCommands();
  Updating = false;
}

}  // namespace wb51
