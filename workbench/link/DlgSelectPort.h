#pragma once
// The port dialog: picks the serial port entry ("串口  1".."串口  4") or one
// of the two parallel-port entries the emulator link cannot open.
//
// Created once by the main window and reused:
//   const uint8_t before = option.Emulator.PortChoice;
//   if (DlgSelectPort->Execute(option.Emulator) && option.Emulator.PortChoice != before) Port->OpenPort(...);
// Execute selects the stored choice, shows the dialog modally and, on OK,
// stores the selected entry into PortChoice. Cancel stores nothing.
#include <QDialog>

#include "link/EmulatorSettings.h"

class QPushButton;

namespace wb51 {

class TRadioGroup;

class TDlgSelectPort : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgSelectPort(QWidget* parent = nullptr);

  bool Execute(TEmulatorSettings& settings);
  void LoadFrom(const TEmulatorSettings& settings);
  void StoreTo(TEmulatorSettings& settings) const;

  TRadioGroup* RGSelectPort;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
};

}  // namespace wb51
