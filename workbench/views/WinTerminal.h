#pragma once
// The serial-port terminal ("串口终端"): what the simulated program sends on
// its serial port, as text and as hexadecimal bytes, and a line where the
// user types what the program receives. It takes the simulator through a
// provider that gives none while the peripheral simulation is off or the
// emulator is connected; then the window says so and sends nothing. It
// polls the simulator's output while it is open, so text appears during a
// run as well.
#include <QPointer>
#include <functional>

#include "mdi/MdiChild.h"
#include "views/TerminalModel.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace wb51 {

class TMachineSim;

class TWinTerminal : public TMdiChild {
  Q_OBJECT
 public:
  using TMachineProvider = std::function<TMachineSim*()>;
  TWinTerminal(IChildHost& host, TMachineProvider machine);

  void RefreshFromTarget() override { Poll(); }

  const TTerminalModel& Model() const { return Terminal; }
  // Takes what the program sent since the last poll and shows it.
  void Poll();
  // Sends the input line (and a CR) to the program's receiver.
  void SendInput();
  void ClearOutput();

  QPlainTextEdit* TextView() const { return TextBox; }
  QPlainTextEdit* HexView() const { return HexBox; }
  QLineEdit* InputLine() const { return Input; }

 private:
  void ShowModel();

  TMachineProvider Machine;
  TTerminalModel Terminal;
  QLabel* State = nullptr;
  QPlainTextEdit* TextBox = nullptr;
  QPlainTextEdit* HexBox = nullptr;
  QLineEdit* Input = nullptr;
  QPushButton* SendButton = nullptr;
  QPushButton* ClearButton = nullptr;
  QTimer* PollTimer = nullptr;
  uint64_t Shown = 0;  // Total() when last shown
};

}  // namespace wb51
