#pragma once
// The register property dialog "寄存器属性 ": a register's name, its length
// (one or two bytes) and the addresses of its low and high byte, as
// hexadecimal texts that are read as they are (a character that is no
// hexadecimal digit counts 0). The high address is editable only for two
// bytes. A name the settings file cannot hold (no GBK form) is refused.
#include <QDialog>

#include "views/RegisterManagerModel.h"

class QLineEdit;
class QPushButton;

namespace wb51 {

class IHost;
class TRadioGroup;

class TDlgInputRegistor : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgInputRegistor(QWidget* parent = nullptr);

  // Where the refusal of a name goes; null: a plain message box.
  void SetHost(IHost* host) { Host = host; }

  TRegisterFields Fields() const;
  void SetFields(const TRegisterFields& fields);
  // Shows the dialog modally; true when confirmed.
  bool Execute();

  QLineEdit* EName;
  TRadioGroup* RGRegistorLen;
  QLineEdit* EAddrL;
  QLineEdit* EAddrH;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 public slots:
  void accept() override;

 private:
  void LengthChanged();
  IHost* Host = nullptr;
};

}  // namespace wb51
