/*
 * Builds the editor's two modal dialogs and hands out one instance of each per frame. Shared looks
 * for a dialog of that type among the frame's direct children and otherwise creates one parented
 * to the frame, so the object and its field contents last between calls. Execute prepares the
 * field and runs the modal loop, after which Text and Options, or Line, read the result. Each
 * dialog connects OK to accept and Cancel to reject, and OK is the default button.
 */
#include "editor/DlgFindText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace wb51 {

namespace {

// The object name lets tests or code find the button with findChild; the accessible name is given
// without the '&' mnemonic marker the caption carries.
QPushButton* NewButton(const QString& caption, const char* name, const QString& accessible, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(accessible);
  return button;
}

// The stretch pushes both buttons to the right edge.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// Only direct children are searched, so a dialog of this type nested deeper in the frame is not
// reused. The first call creates the dialog with frame as its Qt parent, which then owns it, and
// later calls find that same object.
template <class TDialog>
TDialog* SharedDialog(QWidget* frame) {
  if (auto* dlg = frame->findChild<TDialog*>(QString(), Qt::FindDirectChildrenOnly)) return dlg;
  return new TDialog(frame);
}

}  // namespace

TDlgFindText::TDlgFindText(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgFindText"));
  setWindowTitle(QStringLiteral("查找字符串"));
  // Removes the "?" context-help button from the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  EFindText = new QLineEdit(this);
  EFindText->setObjectName(QStringLiteral("EFindText"));
  EFindText->setAccessibleName(QStringLiteral("要查找的字符串"));
  auto* label = new QLabel(QStringLiteral("输入要查找的字符串："), this);
  label->setBuddy(EFindText);
  CBWholeWord = new QCheckBox(QStringLiteral("Whole Word"), this);
  CBWholeWord->setObjectName(QStringLiteral("CBWholeWord"));
  CBWholeWord->setAccessibleName(QStringLiteral("Whole Word"));
  CBMatchCase = new QCheckBox(QStringLiteral("Match Case"), this);
  CBMatchCase->setObjectName(QStringLiteral("CBMatchCase"));
  CBMatchCase->setAccessibleName(QStringLiteral("Match Case"));
  BtnOK = NewButton(QStringLiteral("&OK"), "BtnOK", QStringLiteral("OK"), this);
  // As the default button, OK is pressed when Enter is hit in the field.
  BtnOK->setDefault(true);
  BtnCancel = NewButton(QStringLiteral("&Cancel"), "BtnCancel", QStringLiteral("Cancel"), this);
  auto* checks = new QHBoxLayout;
  checks->addWidget(CBWholeWord);
  checks->addWidget(CBMatchCase);
  checks->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(EFindText);
  layout->addLayout(checks);
  layout->addLayout(ButtonRow(BtnOK, BtnCancel));
  // Fixes the starting width at 360 while keeping the height the layout asks for.
  resize(360, sizeHint().height());
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDlgFindText* TDlgFindText::Shared(QWidget* frame) { return SharedDialog<TDlgFindText>(frame); }

bool TDlgFindText::Execute() {
  // Selecting the previous term lets typing replace it, while Enter searches for it again.
  EFindText->selectAll();
  EFindText->setFocus();
  return exec() == QDialog::Accepted;
}

QString TDlgFindText::Text() const { return EFindText->text(); }

TFindOptions TDlgFindText::Options() const { return {CBWholeWord->isChecked(), CBMatchCase->isChecked()}; }

TDlgInputLine::TDlgInputLine(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgInputLine"));
  setWindowTitle(QStringLiteral("参数对话框"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  SELine = new QSpinBox(this);
  SELine->setObjectName(QStringLiteral("SELine"));
  SELine->setAccessibleName(QStringLiteral("跳转行"));
  // Lines are 1-based, so 0 can't be entered. Execute widens the maximum of 10000 when needed.
  SELine->setRange(1, 10000);
  SELine->setValue(1);
  auto* label = new QLabel(QStringLiteral("输入跳转行："), this);
  label->setBuddy(SELine);
  BtnOK = NewButton(QStringLiteral("&OK"), "BtnOK", QStringLiteral("OK"), this);
  BtnOK->setDefault(true);
  BtnCancel = NewButton(QStringLiteral("&Cancel"), "BtnCancel", QStringLiteral("Cancel"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  // Stretch factor 1 gives the spin box the row's spare width.
  row->addWidget(SELine, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(ButtonRow(BtnOK, BtnCancel));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDlgInputLine* TDlgInputLine::Shared(QWidget* frame) { return SharedDialog<TDlgInputLine>(frame); }

bool TDlgInputLine::Execute(int lineCount) {
  // The maximum never drops below 10000: a text of 25000 lines raises it to 25000. The value is
  // not reset, so the last chosen line is offered again.
  SELine->setMaximum(std::max(10000, lineCount));
  SELine->selectAll();
  SELine->setFocus();
  return exec() == QDialog::Accepted;
}

// Holds the spin box value whether the dialog was accepted or not; callers use it after Execute
// returned true.
int TDlgInputLine::Line() const { return SELine->value(); }

}  // namespace wb51
