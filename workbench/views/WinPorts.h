#pragma once
// The port panel ("端口"): the levels of the 32 pins of P0 to P3 in the
// simulated machine, and a button per pin that holds the pin low from
// outside while it is down, like a key to ground (a key on P3.2 raises
// INT0). It takes the simulator through a provider that gives none while
// the peripheral simulation is off or the emulator is connected; the
// buttons are disabled then. It polls while open, so the levels follow a
// running program.
#include <QPointer>
#include <array>
#include <functional>

#include "mcu/Cpu.h"
#include "mdi/MdiChild.h"
#include "views/PortsModel.h"

class QLabel;
class QTimer;
class QToolButton;

namespace wb51 {

class TMachineSim;

class TWinPorts : public TMdiChild {
  Q_OBJECT
 public:
  using TMachineProvider = std::function<TMachineSim*()>;
  TWinPorts(IChildHost& host, TCPU& cpu, TMachineProvider machine);

  void RefreshFromTarget() override { Poll(); }

  const TPortsModel& Model() const { return Ports; }
  // The pin button of port 0..3, bit 0..7.
  QToolButton* PinButton(int port, int bit) const { return Buttons[static_cast<size_t>(port * 8 + bit)]; }
  // Re-reads latches, outside levels and pins and shows them.
  void Poll();
  // Holds the pin low (true) or releases it.
  void DrivePin(int port, int bit, bool low);

 private:
  TCPU& Cpu;
  TMachineProvider Machine;
  TPortsModel Ports;
  QLabel* State = nullptr;
  std::array<QLabel*, 4> PortLabels{};
  std::array<QToolButton*, 32> Buttons{};
  QTimer* PollTimer = nullptr;
};

}  // namespace wb51
