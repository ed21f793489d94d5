// The frame's part of the whole-machine simulation: the switch 设置 >
// "外设仿真", the crystal frequency (设置 > "晶振频率..."), the View commands of the serial terminal and the port
// panel, and the cycle counter and stopwatch at the right of the status bar. Connected to the emulator, none of it
// applies: the hardware runs the peripherals, and the windows say so.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "link/Port.h"
#include "mcu/MachineSim.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "views/StopwatchModel.h"
#include "views/WinPorts.h"
#include "views/WinTerminal.h"

namespace wb51 {

namespace {
constexpr int StatusMilliseconds = 200;  // the counter follows a run this often
}

TMachineSim* TMainForm::ActiveMachine() const {
  if (!Link || Link->IsOpen()) return nullptr;
  return Link->Machine;
}

void TMainForm::SetPeripheralSim(bool on) {
  Options->PeripheralSim = on;
  TMachineSim* wanted = on ? MachineModel.get() : nullptr;
  if (Link->Machine == wanted) return;
  Link->Machine = wanted;
  // The other model's state (ports cleared or set, interrupts in service)
  // would mislead the new one: start the program again on it.
  if (!Link->IsOpen() && !CpuImage->Running && !Link->AutoStep.Active) {
    Link->ResetTarget();
    RefreshSequence();
  }
  UpdateActions();
}

void TMainForm::ChooseCrystal() {
  if (!AskText) return;
  const QString current = QString::fromStdString(TStopwatchModel::MegahertzText(Options->CrystalHz));
  const std::optional<QString> text = AskText(QStringLiteral("晶振频率"), QStringLiteral("晶振频率（MHz）："), current);
  if (!text) return;
  const std::optional<uint32_t> hz =
      TStopwatchModel::ParseMegahertz(text->toStdString(), TOption::MinCrystalHz, TOption::MaxCrystalHz);
  if (!hz) {
    Host().ShowMessage("晶振频率应是 0.1 到 100 之间的 MHz 数：" + text->toStdString());
    return;
  }
  Options->CrystalHz = *hz;
  UpdateMachineCommands();
}

void TMainForm::CreateMachineCommands() {
  Stopwatch = std::make_unique<TStopwatchModel>();

  QAction* sim = Action(QStringLiteral("AOptionPeripheralSim"));
  sim->setCheckable(true);
  sim->setChecked(Options->PeripheralSim);
  connect(sim, &QAction::toggled, this, [this](bool on) {
    if (!Updating) SetPeripheralSim(on);
  });
  QAction* crystal = Action(QStringLiteral("AOptionCrystal"));
  connect(crystal, &QAction::triggered, this, &TMainForm::ChooseCrystal);
  // The two windows open through the view-kind table like the other views.
  QAction* terminal = Action(QStringLiteral("AViewTerminal"));
  QAction* ports = Action(QStringLiteral("AViewPorts"));

  if (QMenu* option = findChild<QMenu*>(QStringLiteral("MenuOption"))) {
    option->addSeparator();
    option->addAction(sim);
    option->addAction(crystal);
  }
  if (QMenu* view = findChild<QMenu*>(QStringLiteral("MenuView"))) {
    view->addSeparator();
    view->addAction(terminal);
    view->addAction(ports);
  }

  QStatusBar* bar = statusBar();
  CycleLabel = new QLabel(bar);
  CycleLabel->setObjectName(QStringLiteral("StatusCycles"));
  CycleLabel->setFrameShape(QFrame::Panel);
  CycleLabel->setFrameShadow(QFrame::Sunken);
  CycleLabel->setToolTip(QStringLiteral("复位以来的机器周期数"));
  bar->addPermanentWidget(CycleLabel);
  StopwatchButton = new QToolButton(bar);
  StopwatchButton->setObjectName(QStringLiteral("StatusStopwatch"));
  StopwatchButton->setAutoRaise(true);
  bar->addPermanentWidget(StopwatchButton);
  connect(StopwatchButton, &QToolButton::clicked, this, &TMainForm::ResetStopwatch);
  // The counter follows a run; at rest the commands that change it update it.
  MachineStatusTimer = new QTimer(this);
  MachineStatusTimer->setInterval(StatusMilliseconds);
  connect(MachineStatusTimer, &QTimer::timeout, this, &TMainForm::UpdateMachineCommands);
}

void TMainForm::UpdateMachineCommands() {
  if (!Stopwatch || !Link) return;
  if (QAction* sim = Action(QStringLiteral("AOptionPeripheralSim"))) {
    const QSignalBlocker block(sim);
    sim->setChecked(Options->PeripheralSim);
  }
  const bool on = ActiveMachine() != nullptr;
  CycleLabel->setVisible(on);
  StopwatchButton->setVisible(on);
  if (on) {
    StopwatchButton->setToolTip(QStringLiteral("秒表：上次清零以来的时间（按晶振 %1 MHz 计算）和机器周期；单击清零")
                                    .arg(QString::fromStdString(TStopwatchModel::MegahertzText(Options->CrystalHz))));
    CycleLabel->setText(CycleCounterText());
    StopwatchButton->setText(StopwatchText());
    StopwatchButton->setAccessibleName(StopwatchButton->text());
    CycleLabel->setAccessibleName(CycleLabel->text());
  }
}

QString TMainForm::CycleCounterText() const {
  return QString::fromStdString(Stopwatch->CounterText(MachineModel->Cycles()));
}

QString TMainForm::StopwatchText() const {
  // At the settings' crystal, which a reload of the settings may change.
  Stopwatch->CrystalHz = Options->CrystalHz;
  return QString::fromStdString(Stopwatch->StopwatchText(MachineModel->Cycles()));
}

void TMainForm::ResetStopwatch() {
  Stopwatch->Reset(MachineModel->Cycles());
  UpdateMachineCommands();
}

TWinTerminal* TMainForm::TerminalWindow() const { return qobject_cast<TWinTerminal*>(View(TViewKind::Terminal)); }

TWinPorts* TMainForm::PortsWindow() const { return qobject_cast<TWinPorts*>(View(TViewKind::Ports)); }

TWinTerminal* TMainForm::ShowTerminal() {
  auto* terminal = qobject_cast<TWinTerminal*>(ShowView(TViewKind::Terminal));
  UpdateActions();
  return terminal;
}

TWinPorts* TMainForm::ShowPorts() {
  auto* ports = qobject_cast<TWinPorts*>(ShowView(TViewKind::Ports));
  UpdateActions();
  return ports;
}

}  // namespace wb51
