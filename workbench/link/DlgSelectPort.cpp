/*
 * Builds the port dialog around one radio group of six entries, four serial and two parallel.
 * LoadFrom selects the stored PortChoice and StoreTo writes the selected row back. Execute runs
 * them around the modal loop and stores only on OK.
 */
#include "link/DlgSelectPort.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/RadioGroup.h"

namespace wb51 {

TDlgSelectPort::TDlgSelectPort(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgSelectPort"));
  setWindowTitle(QStringLiteral("选择通讯端口"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  RGSelectPort = new TRadioGroup(QStringLiteral("通讯端口"),
                                 {QStringLiteral("串口  1"), QStringLiteral("串口  2"), QStringLiteral("串口  3"),
                                  QStringLiteral("串口  4"), QStringLiteral("并口  1"), QStringLiteral("并口  2")},
                                 this);
  RGSelectPort->setObjectName(QStringLiteral("RGSelectPort"));

  BtnOK = new QPushButton(QStringLiteral("确认"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  // OK is the default button, so Enter accepts the dialog.
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addWidget(RGSelectPort);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgSelectPort::LoadFrom(const TEmulatorSettings& s) {
  // A stored choice at or beyond the entry count selects the first entry: with six entries, 9
  // selects the first serial port.
  RGSelectPort->SetItemIndex(s.PortChoice < RGSelectPort->Count() ? s.PortChoice : 0);
}

void TDlgSelectPort::StoreTo(TEmulatorSettings& s) const {
  const int i = RGSelectPort->ItemIndex();
  // With no entry selected, PortChoice keeps its stored value.
  if (i >= 0) s.PortChoice = static_cast<uint8_t>(i);
}

bool TDlgSelectPort::Execute(TEmulatorSettings& settings) {
  LoadFrom(settings);
  // Cancel leaves the settings untouched.
  if (exec() != QDialog::Accepted) return false;
  StoreTo(settings);
  return true;
}

}  // namespace wb51
