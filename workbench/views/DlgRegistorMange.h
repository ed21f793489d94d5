#pragma once
// The register manager "寄存器管理": the register set as a check list (a
// checked register is shown in the register window), with buttons to add,
// delete and edit definitions in the register property dialog. It works on
// copies; the frame applies them to both target images after OK.
#include <QDialog>

#include "views/RegisterManagerModel.h"

class QListWidget;
class QPushButton;

namespace wb51 {

class IHost;
class TDlgInputRegistor;

class TDlgRegistorMange : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgRegistorMange(QWidget* parent = nullptr);

  void SetHost(IHost* host);
  // Copies the definitions into the working list and shows the dialog
  // modally; true when confirmed (Working() then holds the new set).
  bool Execute(const std::vector<TRegisterDef>& defs);
  const TRegisterManagerModel& Working() const { return Model; }
  TDlgInputRegistor* PropertyDialog() const { return Property; }

  QListWidget* CLBRegistor;
  QPushButton* BtnAdd;
  QPushButton* BtnDelete;
  QPushButton* BtnEdit;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 public slots:
  void accept() override;

 private:
  void Fill();
  void KeepChecks();
  void Add();
  void Delete();
  void Edit();

  TRegisterManagerModel Model;
  TDlgInputRegistor* Property;
};

}  // namespace wb51
