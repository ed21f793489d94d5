/*
 * Runs a modal dialog that reads one signed 32-bit number, typed in hexadecimal or decimal or
 * picked from a list of code labels. Execute stores the label flag and calls exec. showEvent then
 * writes CurrentValue into the editable combo in the chosen radix and, when labels are shown,
 * rebuilds the list from Omf. Picking a label copies its digits into the combo and switches to
 * hexadecimal. accept parses the text with ReadNumber: a readable entry is added to the history
 * and stored in CurrentValue, otherwise a message is shown and the dialog stays open.
 */
#include "views/DlgInputNum.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <charconv>
#include <string>

#include "common/HexText.h"
#include "common/Host.h"
#include "views/CodeLabels.h"
#include "views/HexTypingFilter.h"

namespace wb51 {

TDlgInputNum::TDlgInputNum(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgInputNum"));
  setWindowTitle(QStringLiteral("输入数据"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* radix = new QGroupBox(this);
  RBHex = new QRadioButton(QStringLiteral("十六进制"), radix);
  RBHex->setObjectName(QStringLiteral("RBHex"));
  RBDec = new QRadioButton(QStringLiteral("十进制"), radix);
  RBDec->setObjectName(QStringLiteral("RBDec"));
  RBHex->setChecked(true);
  auto* radixLayout = new QHBoxLayout(radix);
  radixLayout->addWidget(RBHex);
  radixLayout->addWidget(RBDec);

  CBAddress = new QComboBox(this);
  CBAddress->setObjectName(QStringLiteral("CBAddress"));
  CBAddress->setEditable(true);
  // The history is kept by the dialog itself: confirmed entries only,
  // duplicates included.
  CBAddress->setInsertPolicy(QComboBox::NoInsert);
  CBAddress->setDuplicatesEnabled(true);
  CBAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The filter lets digits, '+' and '-' through, so decimal entries can still be typed although
  // this filter stays installed in both radices.
  THexTypingFilter::Install(CBAddress);
  auto* dataLabel = new QLabel(QStringLiteral("数据："), this);
  dataLabel->setBuddy(CBAddress);

  LBListResult = new QListWidget(this);
  LBListResult->setObjectName(QStringLiteral("LBListResult"));

  BtnOK = new QPushButton(QStringLiteral("确认"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnOK->setAutoDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);

  auto* left = new QVBoxLayout;
  left->addWidget(radix);
  left->addWidget(dataLabel);
  left->addWidget(CBAddress);
  left->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 3);
  main->addWidget(LBListResult, 4);
  main->addLayout(buttons);
  setFixedSize(394, 202);

  // itemClicked repeats a pick on the row that is already current, which emits no
  // currentRowChanged; currentRowChanged covers moving through the list with the keyboard.
  connect(LBListResult, &QListWidget::itemClicked, this, [this] { PickLabel(); });
  connect(LBListResult, &QListWidget::currentRowChanged, this, [this] { PickLabel(); });
  connect(BtnOK, &QPushButton::clicked, this, &TDlgInputNum::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgInputNum::SetShowLabels(bool show) {
  ShowLabels = show;
  LBListResult->setVisible(show);
}

bool TDlgInputNum::Execute(bool showLabels) {
  // The flag is set before exec so that the showEvent triggered by exec sees it.
  SetShowLabels(showLabels);
  return exec() == QDialog::Accepted;
}

void TDlgInputNum::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // re-shown after minimising: not a new use
  // Hexadecimal goes through uint32_t, so a negative value shows as its 32-bit pattern: -1 appears
  // as FFFFFFFF.
  CBAddress->setEditText(RBDec->isChecked() ? QString::number(CurrentValue)
                                            : QString::number(static_cast<uint32_t>(CurrentValue), 16).toUpper());
  // With the text selected, the first keystroke replaces the preset value.
  CBAddress->lineEdit()->selectAll();
  CBAddress->setFocus();
  if (ShowLabels) FillLabelList();
}

void TDlgInputNum::FillLabelList() {
  // Blocked so that clearing and refilling the list emit no currentRowChanged, which would run
  // PickLabel and overwrite the value just put in the edit text.
  const QSignalBlocker block(LBListResult);
  LBListResult->clear();
  if (!Omf) return;
  for (const TCodeLabel& label : CollectCodeLabels(*Omf))
    LBListResult->addItem(QString::fromStdString(CodeLabelEntryText(label)));
}

void TDlgInputNum::PickLabel() {
  const QListWidgetItem* item = LBListResult->currentItem();
  // The item is null when the row becomes -1; only a selected item counts as a pick.
  if (!item || !item->isSelected()) return;
  // The four characters starting at index 5 of the entry text are taken as the digits.
  CBAddress->setEditText(item->text().mid(5, 4));
  // The picked digits are hexadecimal; reading them as decimal would give a
  // different address or fail, so the radix follows the pick.
  RBHex->setChecked(true);
}

std::optional<int32_t> TDlgInputNum::ReadNumber(const QString& text, bool decimal) {
  if (!decimal) {
    // HexToInt works on single characters: every non-ASCII character
    // becomes one non-digit (counting 0), not several UTF-8 bytes.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) ascii += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?';
    return static_cast<int32_t>(HexToInt(ascii));
  }
  const std::string s = text.trimmed().toStdString();
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // Example: " +42 " is trimmed to "+42", the plus is skipped and from_chars reads 42.
  const bool plus = first != last && *first == '+';
  if (plus) ++first;  // from_chars takes '-' only
  // Rejects an empty text, a lone '+', and "+-5", which from_chars would otherwise read as -5.
  if (first == last || (plus && *first == '-')) return std::nullopt;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(first, last, v, 10);
  // Out-of-range text such as 2147483648 and trailing characters such as "12a" both give nullopt,
  // so only a complete decimal number in range is accepted.
  if (ec != std::errc() || end != last) return std::nullopt;
  return v;
}

QString TDlgInputNum::InvalidDecimalMessage() { return QStringLiteral("不是有效的十进制数："); }

void TDlgInputNum::accept() {
  const QString text = CBAddress->currentText();
  // The hexadecimal branch never returns nullopt, so the message below appears only in decimal
  // mode.
  const std::optional<int32_t> v = ReadNumber(text, RBDec->isChecked());
  if (!v) {
    // Nothing is confirmed: the user corrects the entry or cancels.
    const QString msg = InvalidDecimalMessage() + text;
    if (Host)
      Host->ShowMessage(msg.toStdString());
    else
      QMessageBox::information(this, windowTitle(), msg);
    CBAddress->setFocus();
    CBAddress->lineEdit()->selectAll();
    return;
  }
  // Only an entry that was read successfully is appended, and repeats are kept.
  CBAddress->addItem(text);
  CBAddress->setEditText(text);  // adding the first item would replace the edit text
  CurrentValue = *v;
  QDialog::accept();
}

}  // namespace wb51
