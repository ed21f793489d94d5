/*
 * Asks in a modal dialog for the address range and the columns of a listing. Execute presets both
 * the stored range and the two hexadecimal edits, so after Cancel RangeStart and RangeEnd keep the
 * values that were passed in. On OK, accept reads both edits back into Start and End. Columns
 * reads the three check boxes, which start checked and keep their state between uses.
 */
#include "views/DlgOutList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/HexText.h"
#include "views/HexTypingFilter.h"

namespace wb51 {

TDlgOutList::TDlgOutList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgOutList"));
  setWindowTitle(QStringLiteral("输出列表文件设置"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // Each range edit is created with the hexadecimal typing filter installed.
  auto edit = [this](const char* name, const char* accessible) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(QString::fromUtf8(accessible));
    THexTypingFilter::Install(e);
    return e;
  };
  ECodeBegin = edit("ECodeBegin", "输出首址");
  ECodeEnd = edit("ECodeEnd", "输出末址");
  // Every column check box starts checked.
  auto check = [this](const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), this);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(true);
    return c;
  };
  CBAddress = check("CBAddress", "地址");
  CBCode = check("CBCode", "代码");
  CBASM = check("CBASM", "反汇编");
  Button1 = new QPushButton(QStringLiteral("确认(&O)"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setAutoDefault(false);

  auto* range = new QGridLayout;
  auto* beginLabel = new QLabel(QStringLiteral("输出首址："), this);
  beginLabel->setBuddy(ECodeBegin);
  auto* endLabel = new QLabel(QStringLiteral("输出末址："), this);
  endLabel->setBuddy(ECodeEnd);
  range->addWidget(beginLabel, 0, 0);
  range->addWidget(ECodeBegin, 0, 1);
  range->addWidget(endLabel, 1, 0);
  range->addWidget(ECodeEnd, 1, 1);
  auto* columns = new QGroupBox(this);
  columns->setAccessibleName(QStringLiteral("输出内容"));
  auto* columnsLayout = new QHBoxLayout(columns);
  for (QCheckBox* c : {CBAddress, CBCode, CBASM}) columnsLayout->addWidget(c);
  auto* left = new QVBoxLayout;
  left->addLayout(range);
  left->addWidget(columns);
  left->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(buttons);
  setFixedSize(401, 217);

  // Button1 confirms through the overridden accept, which reads the edits back; Button2 only
  // rejects.
  connect(Button1, &QPushButton::clicked, this, &TDlgOutList::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TDlgOutList::Execute(uint16_t start, uint16_t end) {
  Start = start;
  End = end;
  // At least four upper-case digits: 0x1F shows as 001F.
  ECodeBegin->setText(QString::asprintf("%.4X", static_cast<unsigned>(start)));
  ECodeEnd->setText(QString::asprintf("%.4X", static_cast<unsigned>(end)));
  // With focus on the start edit and its text selected, the first keystroke replaces the start
  // address.
  ECodeBegin->setFocus();
  ECodeBegin->selectAll();
  return exec() == QDialog::Accepted;
}

TListColumns TDlgOutList::Columns() const { return {CBAddress->isChecked(), CBCode->isChecked(), CBASM->isChecked()}; }

void TDlgOutList::accept() {
  // More than four digits keep their low 16 bits: 12345 reads as 2345H.
  Start = static_cast<uint16_t>(HexToInt(ECodeBegin->text().toStdString()));
  // The end edit is read the same way, independently of the start.
  End = static_cast<uint16_t>(HexToInt(ECodeEnd->text().toStdString()));
  QDialog::accept();
}

}  // namespace wb51
