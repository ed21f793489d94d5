/*
 * Edits one register definition in a modal dialog. SetFields copies a TRegisterFields into the
 * name and address edits and the length group, Execute shows the dialog, and Fields reads the
 * current texts back without converting them. The high-address edit is enabled only while the
 * two-byte choice is selected, both after a click on the group and after SetFields. accept refuses
 * a name that CanEncodeGbk rejects, reports it through the host or a warning box, and leaves the
 * dialog open.
 */
#include "views/DlgInputRegistor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/GbkText.h"
#include "common/Host.h"
#include "mcu/Cpu.h"
#include "platform/RadioGroup.h"
#include "views/HexTypingFilter.h"

namespace wb51 {

TDlgInputRegistor::TDlgInputRegistor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgInputRegistor"));
  setWindowTitle(QStringLiteral("寄存器属性 "));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  EName = new QLineEdit(this);
  EName->setObjectName(QStringLiteral("EName"));
  EName->setAccessibleName(QStringLiteral("名字"));
  // Typing is capped at TRegisterDef::MaxNameLength characters.
  EName->setMaxLength(static_cast<int>(TRegisterDef::MaxNameLength));
  // Item 0 is one byte and item 1 is two bytes; Fields and LengthChanged both test for index 1.
  RGRegistorLen =
      new TRadioGroup(QStringLiteral("长度(&L)"), {QStringLiteral("一字节"), QStringLiteral("二字节")}, this);
  RGRegistorLen->setObjectName(QStringLiteral("RGRegistorLen"));
  RGRegistorLen->setAccessibleName(QStringLiteral("长度"));
  EAddrL = new QLineEdit(this);
  EAddrL->setObjectName(QStringLiteral("EAddrL"));
  EAddrL->setAccessibleName(QStringLiteral("低位地址"));
  EAddrH = new QLineEdit(this);
  EAddrH->setObjectName(QStringLiteral("EAddrH"));
  EAddrH->setAccessibleName(QStringLiteral("高位地址"));
  THexTypingFilter::Install(EAddrL);
  THexTypingFilter::Install(EAddrH);
  BtnOK = new QPushButton(QStringLiteral("确认(&O)"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);

  auto* form = new QFormLayout;
  auto* nameLabel = new QLabel(QStringLiteral("名字(&N)："), this);
  nameLabel->setBuddy(EName);
  form->addRow(nameLabel, EName);
  auto* lowLabel = new QLabel(QStringLiteral("低位地址(&L):"), this);
  lowLabel->setBuddy(EAddrL);
  form->addRow(lowLabel, EAddrL);
  auto* highLabel = new QLabel(QStringLiteral("高位地址(&H):"), this);
  highLabel->setBuddy(EAddrH);
  form->addRow(highLabel, EAddrH);
  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(RGRegistorLen);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left);
  main->addLayout(buttons);

  connect(RGRegistorLen, &TRadioGroup::ItemClicked, this, [this] { LengthChanged(); });
  connect(BtnOK, &QPushButton::clicked, this, &TDlgInputRegistor::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The defaults are filled in before the size is fixed, so sizeHint measures a populated dialog
  // with the high edit already disabled.
  SetFields({});
  setFixedSize(sizeHint());
}

void TDlgInputRegistor::LengthChanged() { EAddrH->setEnabled(RGRegistorLen->ItemIndex() == 1); }

// The high address text is returned even when its edit is disabled for a one-byte register.
TRegisterFields TDlgInputRegistor::Fields() const {
  return {EName->text().toStdString(), RGRegistorLen->ItemIndex() == 1, EAddrL->text().toStdString(),
          EAddrH->text().toStdString()};
}

void TDlgInputRegistor::SetFields(const TRegisterFields& fields) {
  EName->setText(QString::fromStdString(fields.Name));
  RGRegistorLen->SetItemIndex(fields.TwoBytes ? 1 : 0);
  // An empty address text shows as "0", so a new register starts with 0 in both address edits.
  EAddrL->setText(fields.LowAddress.empty() ? QStringLiteral("0") : QString::fromStdString(fields.LowAddress));
  EAddrH->setText(fields.HighAddress.empty() ? QStringLiteral("0") : QString::fromStdString(fields.HighAddress));
  // The enabled state follows the preset length here instead of waiting for a click on the group.
  LengthChanged();
}

bool TDlgInputRegistor::Execute() {
  // Focus goes to the name on every show, whichever field was active the last time.
  EName->setFocus();
  return exec() == QDialog::Accepted;
}

void TDlgInputRegistor::accept() {
  // A name the settings file cannot hold would keep the whole file from being saved.
  const std::string name = EName->text().toStdString();
  // The name is checked in the UTF-8 form that toStdString produces.
  if (!CanEncodeGbk(name)) {
    const std::string message = NoGbkFormMessage("寄存器名", name);
    if (Host)
      Host->ShowMessage(message);
    else
      QMessageBox::warning(this, windowTitle(), QString::fromStdString(message));
    return;
  }
  QDialog::accept();
}

}  // namespace wb51
