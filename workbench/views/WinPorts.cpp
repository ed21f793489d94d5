/*
 * Shows the four ports as rows of eight pin buttons, bit 7 on the left under the 7 to 0 header,
 * each with a label per port, and polls them every 100 ms with a timer. Poll reads each port's
 * latch from the CPU's SFRs and, when the provider gives a simulator, its outside input and pin
 * levels, then rewrites the labels and buttons from TPortsModel. A toggled button goes to
 * DrivePin, which sends the port's new input byte to the simulator and polls again at once.
 */
#include "views/WinPorts.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "mcu/MachineSim.h"

namespace wb51 {

namespace {
constexpr int PollMilliseconds = 100;
}

TWinPorts::TWinPorts(IChildHost& host, TCPU& cpu, TMachineProvider machine)
    : TMdiChild(host, TViewKind::Ports), Cpu(cpu), Machine(std::move(machine)) {
  setObjectName(QStringLiteral("WinPorts"));
  setWindowTitle(QStringLiteral("端口"));

  State = new QLabel(this);
  State->setObjectName(QStringLiteral("PortsState"));
  State->setWordWrap(true);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(2);
  for (int bit = 0; bit < 8; ++bit) {
    auto* head = new QLabel(QString::number(7 - bit), this);
    head->setAlignment(Qt::AlignCenter);
    grid->addWidget(head, 0, 1 + bit);
  }
  for (int port = 0; port < 4; ++port) {
    QLabel* label = new QLabel(this);
    label->setObjectName(QStringLiteral("PortP%1").arg(port));
    PortLabels[static_cast<size_t>(port)] = label;
    grid->addWidget(label, 1 + port, 0);
    for (int bit = 7; bit >= 0; --bit) {
      auto* button = new QToolButton(this);
      button->setObjectName(QStringLiteral("PinP%1_%2").arg(port).arg(bit));
      button->setCheckable(true);
      button->setAutoRaise(false);
      button->setMinimumSize(34, 26);
      button->setToolTip(QString::fromStdString(TPortsModel::PinName(port, bit)) +
                         QStringLiteral("：按下按钮即从外部拉低该引脚（如按键接地），再按一次松开"));
      Buttons[static_cast<size_t>(port * 8 + bit)] = button;
      // Column 1 + (7 - bit) puts bit 7 in column 1 and bit 0 in column 8.
      grid->addWidget(button, 1 + port, 1 + (7 - bit));
      connect(button, &QToolButton::toggled, this, [this, port, bit](bool low) { DrivePin(port, bit, low); });
    }
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(State);
  layout->addLayout(grid);
  layout->addStretch(1);

  PollTimer = new QTimer(this);
  connect(PollTimer, &QTimer::timeout, this, &TWinPorts::Poll);
  PollTimer->start(PollMilliseconds);
  Poll();
}

void TWinPorts::Poll() {
  TMachineSim* sim = Machine ? Machine() : nullptr;
  for (int port = 0; port < 4; ++port) {
    TPortsModel::TPort& p = Ports.Ports[static_cast<size_t>(port)];
    // Port n's latch is the SFR at 0x80 + 0x10 * n: P0 at 0x80, P2 at 0xA0.
    p.Latch = Cpu.Sfr(static_cast<uint8_t>(0x80 + 0x10 * port));
    // Without a simulator nothing is pulled low from outside (0xFF) and the pins simply show the
    // latch.
    p.Input = sim ? sim->PortInput(port) : 0xFF;
    p.Pins = sim ? sim->PortPins(port) : p.Latch;
    PortLabels[static_cast<size_t>(port)]->setText(QString::fromStdString(Ports.PortText(port)));
    for (int bit = 0; bit < 8; ++bit) {
      QToolButton* button = PinButton(port, bit);
      // Blocks toggled while the button is set from the model, so polling never drives a pin
      // through DrivePin.
      const QSignalBlocker block(button);
      button->setEnabled(sim != nullptr);
      button->setChecked(Ports.HeldLow(port, bit));
      button->setText(QString::fromStdString(Ports.PinText(port, bit)));
      button->setAccessibleName(QString::fromStdString(Ports.PinDescription(port, bit)));
    }
  }
  State->setText(sim ? QStringLiteral("按下引脚按钮即从外部把该引脚拉低（如按键），再按一次松开。")
                     : QStringLiteral("外设仿真没有打开（设置 > 外设仿真），或者仿真器已连接。"));
}

void TWinPorts::DrivePin(int port, int bit, bool low) {
  TMachineSim* sim = Machine ? Machine() : nullptr;
  // With no simulator a toggle is ignored; the buttons are disabled in that state anyway.
  if (!sim) return;
  // The model builds the port's whole input byte with this one bit held low or released.
  sim->SetPortInput(port, Ports.InputWith(port, bit, low));
  Poll();
}

}  // namespace wb51
