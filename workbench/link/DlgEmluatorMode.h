#pragma once
// The emulation-mode dialog "仿真模式": which processor the emulator stands
// in for, where its RAM and ROM come from, and whether P3.6 and P3.7 are
// plain I/O pins.
//
// Created once by the main window and reused:
//   if (DlgEmluatorMode->Execute(option.Emulator)) { NeedsInit = 1; ResetTarget(); ... }
// Execute presets the controls from the settings, shows the dialog modally
// and, on OK, stores CPU type, RAM, ROM, P3.6 and P3.7 back (the port
// choice is not touched). Cancel stores nothing.
#include <QDialog>

#include "link/EmulatorSettings.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace wb51 {

class TRadioGroup;

class TDlgEmluatorMode : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgEmluatorMode(QWidget* parent = nullptr);

  // Shows the dialog modally; true (and the settings updated) on OK.
  bool Execute(TEmulatorSettings& settings);

  // The two halves of Execute, for callers that show the dialog themselves.
  void LoadFrom(const TEmulatorSettings& settings);
  void StoreTo(TEmulatorSettings& settings) const;

  QListWidget* LBEmlutorCPU;
  TRadioGroup* RGEmlutorRAM;
  TRadioGroup* RGEmlutorROM;
  QGroupBox* GBReadWrite;  // "读写控制"
  QCheckBox* CBP36;
  QCheckBox* CBP37;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 private:
  void ApplyCpuRule();
  void ApplyCheckBoxRule();
};

}  // namespace wb51
