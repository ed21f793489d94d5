#pragma once
// The number input dialog "输入数据": the one modal dialog through which the
// user enters an address or a value, in hexadecimal or decimal, typed or
// picked from the code labels of the loaded program.
//
// The main window creates it once, tells it the program model and the host
// (for its error message), and every caller reuses it:
//   DlgInputNum->SetValue(cpu.PC);                   // preset (or keep the last value)
//   if (DlgInputNum->Execute(/*showLabels=*/true)) pc = DlgInputNum->Value() & 0xFFFF;
// Value, the radix choice and the drop-down history of confirmed entries
// persist between uses; the label list is rebuilt at each show that
// displays it.
#include <QDialog>
#include <cstdint>
#include <optional>

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace wb51 {

class IHost;
class TOmf;

class TDlgInputNum : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgInputNum(QWidget* parent = nullptr);

  // The program whose code labels are listed; null: no labels.
  void SetOmf(const TOmf* omf) { Omf = omf; }
  // Where the invalid-entry message goes; null: a plain message box.
  void SetHost(IHost* host) { Host = host; }

  int32_t Value() const { return CurrentValue; }
  void SetValue(int32_t value) { CurrentValue = value; }

  // Whether the label list is displayed at the next show.
  void SetShowLabels(bool show);
  bool ShowsLabels() const { return ShowLabels; }

  // Shows the dialog modally; true when confirmed (Value then holds the
  // entered number). Cancel leaves Value untouched.
  bool Execute(bool showLabels);

  // The text read as the dialog reads it on OK: decimal (optional sign,
  // surrounding blanks ignored, 32-bit signed range) or hexadecimal
  // (HexToInt: any non-digit counts 0, the last 32 bits are kept).
  // nullopt for text that is not a decimal number in decimal mode.
  static std::optional<int32_t> ReadNumber(const QString& text, bool decimal);

  // Message shown when a decimal entry cannot be read; the text follows it.
  static QString InvalidDecimalMessage();

  QRadioButton* RBHex;
  QRadioButton* RBDec;
  QComboBox* CBAddress;
  QListWidget* LBListResult;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillLabelList();
  void PickLabel();

  const TOmf* Omf = nullptr;
  IHost* Host = nullptr;
  int32_t CurrentValue = 0;
  bool ShowLabels = true;
};

}  // namespace wb51
