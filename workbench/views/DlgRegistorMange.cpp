/*
 * Manages a working copy of the register definitions in a modal check list. Execute loads the
 * given definitions into Model and builds the list; Add, Edit and Delete change Model and then
 * rebuild the list from it with Fill. Fill recreates every item from Model, so the check boxes are
 * written back with KeepChecks before each change and before OK; otherwise clicks not yet saved
 * would be lost. Add and Edit both go through one register property dialog, which this dialog
 * owns.
 */
#include "views/DlgRegistorMange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/DlgInputRegistor.h"
#include "views/ViewFont.h"

namespace wb51 {

TDlgRegistorMange::TDlgRegistorMange(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgRegistorMange"));
  setWindowTitle(QStringLiteral("寄存器管理"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  CLBRegistor = new QListWidget(this);
  CLBRegistor->setObjectName(QStringLiteral("CLBRegistor"));
  CLBRegistor->setAccessibleName(QStringLiteral("寄存器"));
  CLBRegistor->setFont(ViewFont());
  auto* label = new QLabel(QStringLiteral("寄存器(&R)："), this);
  label->setBuddy(CLBRegistor);
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnAdd = button("BtnAdd", "增加(&A)");
  BtnDelete = button("BtnDelete", "删除(&D)");
  BtnEdit = button("BtnEdit", "修改(&E)");
  BtnOK = button("BtnOK", "确认(&O)");
  BtnOK->setDefault(true);
  BtnCancel = button("BtnCancel", "取消(&C)");

  auto* left = new QVBoxLayout;
  left->addWidget(label);
  left->addWidget(CLBRegistor);
  auto* buttons = new QVBoxLayout;
  // A spacing equal to the label's height lines the first button up with the top of the list.
  buttons->addSpacing(label->sizeHint().height());
  for (QPushButton* b : {BtnAdd, BtnDelete, BtnEdit}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);
  resize(360, 340);

  Property = new TDlgInputRegistor(this);
  connect(BtnAdd, &QPushButton::clicked, this, [this] { Add(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { Delete(); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { Edit(); });
  connect(CLBRegistor, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
  connect(BtnOK, &QPushButton::clicked, this, &TDlgRegistorMange::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The host is passed on only to the property dialog, which is the one that reports refused names.
void TDlgRegistorMange::SetHost(IHost* host) { Property->SetHost(host); }

bool TDlgRegistorMange::Execute(const std::vector<TRegisterDef>& defs) {
  Model.Load(defs);
  Fill();
  CLBRegistor->setFocus();
  return exec() == QDialog::Accepted;
}

void TDlgRegistorMange::Fill() {
  // The current row is restored after the rebuild if it still exists: after deleting the last of
  // three rows, row 2 is gone and no row is current.
  const int current = CLBRegistor->currentRow();
  CLBRegistor->clear();
  const std::vector<std::string> texts = Model.ItemTexts();
  for (size_t k = 0; k < texts.size(); ++k) {
    auto* item = new QListWidgetItem(QString::fromStdString(texts[k]), CLBRegistor);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Items and definitions are matched by index, so ItemTexts and Defs must list the registers in
    // the same order.
    item->setCheckState(Model.Defs()[k].Visible == 1 ? Qt::Checked : Qt::Unchecked);
  }
  if (current >= 0 && current < CLBRegistor->count()) CLBRegistor->setCurrentRow(current);
}

void TDlgRegistorMange::KeepChecks() {
  std::vector<bool> checked;
  for (int k = 0; k < CLBRegistor->count(); ++k) checked.push_back(CLBRegistor->item(k)->checkState() == Qt::Checked);
  Model.KeepChecks(checked);
}

void TDlgRegistorMange::Add() {
  // Saved first, because Fill after the addition rebuilds every check from the model.
  KeepChecks();
  Property->SetFields({});
  if (!Property->Execute()) return;
  Model.Add(Property->Fields());
  Fill();
  // Selects the last row of the rebuilt list.
  CLBRegistor->setCurrentRow(CLBRegistor->count() - 1);
}

void TDlgRegistorMange::Delete() {
  const int row = CLBRegistor->currentRow();
  // Needs a current row that is also selected; a current row that is not selected is ignored.
  if (row < 0 || !CLBRegistor->item(row)->isSelected()) return;
  KeepChecks();
  // KeepChecks ran before the removal, so the stored check states still line up with the list rows
  // being indexed.
  Model.Delete(static_cast<size_t>(row));
  Fill();
}

void TDlgRegistorMange::Edit() {
  const int row = CLBRegistor->currentRow();
  if (row < 0 || !CLBRegistor->item(row)->isSelected()) return;
  KeepChecks();
  Property->SetFields(RegisterFieldsOf(Model.Defs()[static_cast<size_t>(row)]));
  if (!Property->Execute()) return;
  Model.Edit(static_cast<size_t>(row), Property->Fields());
  Fill();
}

void TDlgRegistorMange::accept() {
  // The final check states are stored so that Working() reflects them after OK.
  KeepChecks();
  QDialog::accept();
}

}  // namespace wb51
