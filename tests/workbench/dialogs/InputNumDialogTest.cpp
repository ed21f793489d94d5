// The number input dialog: typing filter, radix, label list, picking a
// label, history, Value persistence and the invalid decimal entry.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "WhileModal.h"
#include "objcode/Omf.h"
#include "platform/QtHost.h"
#include "views/CodeLabels.h"
#include "views/DlgInputNum.h"
#include "views/HexTypingFilter.h"

using namespace wb51;
using test::WhileModal;

namespace {

// region and type default to 0, as for code labels. The label list expects XBUF (region 1) and
// COUNT (type 2) to be left out and LOOP (type 10) to be kept.
TDefSymbolInfo Sym(const char* name, uint16_t addr, uint8_t region = 0, uint8_t type = 0) {
  TDefSymbolInfo s;
  s.Name = name;
  s.Addr = addr;
  s.Region = region;
  s.Type = type;
  return s;
}

// A program with labels in every kind of scope, plus symbols that are no
// code labels.
std::unique_ptr<TOmf> SampleProgram() {
  auto omf = std::make_unique<TOmf>();
  omf->Symbols = {Sym("MAIN", 0x01A0),        Sym("?C_START", 0x0000), Sym("XBUF", 0x0100, 1, 0),
                  Sym("LOOP", 0x01B2, 0, 10), Sym("", 0x0010),         Sym("COUNT", 0x0030, 0, 2)};
  auto m1 = std::make_unique<TDefModuleInfo>();
  m1->Symbols = {Sym("M1LAB", 0x0200)};
  auto f1 = std::make_unique<TDefBlockInfo>();
  f1->Symbols = {Sym("F1LAB", 0x0210), Sym("?L?F1", 0x0212)};
  auto b1 = std::make_unique<TDefBlockInfo>();
  b1->Symbols = {Sym("B1LAB", 0x0220)};
  auto b2 = std::make_unique<TDefBlockInfo>();
  b2->Symbols = {Sym("B2LAB", 0x0228)};
  f1->Blocks.push_back(std::move(b1));
  f1->Blocks.push_back(std::move(b2));
  auto f2 = std::make_unique<TDefBlockInfo>();
  f2->Symbols = {Sym("F2LAB", 0x0230)};
  m1->Funcs.push_back(std::move(f1));
  m1->Funcs.push_back(std::move(f2));
  auto m2 = std::make_unique<TDefModuleInfo>();
  m2->Symbols = {Sym("MAIN", 0xFFFF)};  // duplicates stay
  omf->Modules.push_back(std::move(m1));
  omf->Modules.push_back(std::move(m2));
  return omf;
}

// Returns the row texts in display order.
QStringList Entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Types text key by key, as a keyboard (or an input method) delivers it;
// QTest::keyClicks handles only Latin-1.
void TypeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    // Key code 0 carries only the character text. sendEvent delivers the event at once, so the
    // edit holds the filtered text when TypeText returns.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// Clicks the row centre inside the viewport, so the pick goes through the list's mouse handling as
// a user's click would.
void ClickEntry(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

}  // namespace

class InputNumDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void controls();
  void filterRule();
  void typingFilter_data();
  void typingFilter();
  void presetShown_data();
  void presetShown();
  void readNumber_data();
  void readNumber();
  void labelListOrderAndFilter();
  void labelListHiddenOrEmpty();
  void pickLabelThenConfirm();
  void pickLabelInDecimalSwitchesToHex();
  void historyKeepsConfirmedEntries();
  void enterConfirmsOnce();
  void cancelKeepsValue();
  void badDecimalKeepsDialogOpen();
  void radixPersistsAndTextIsNotConverted();
};

// Hex is the default radix. The combo box is editable, so it takes both typed text and the entry
// history. The dialog has a fixed starting size.
void InputNumDialogTest::controls() {
  TDlgInputNum dlg;
  QCOMPARE(dlg.windowTitle(), QStringLiteral("输入数据"));
  QCOMPARE(dlg.findChild<QRadioButton*>("RBHex")->text(), QStringLiteral("十六进制"));
  QCOMPARE(dlg.findChild<QRadioButton*>("RBDec")->text(), QStringLiteral("十进制"));
  QVERIFY(dlg.RBHex->isChecked());
  QVERIFY(dlg.findChild<QComboBox*>("CBAddress")->isEditable());
  QVERIFY(dlg.findChild<QListWidget*>("LBListResult"));
  QVERIFY(dlg.findChild<QPushButton*>("BtnOK")->isDefault());
  QCOMPARE(dlg.BtnOK->text(), QStringLiteral("确认"));
  QCOMPARE(dlg.findChild<QPushButton*>("BtnCancel")->text(), QStringLiteral("取消"));
  QCOMPARE(dlg.size(), QSize(394, 202));
}

// The cases fix the filter. Space is refused although other characters below '0' pass. Digits and
// A-F in either case pass, as do the control keys backspace and return. ':' through '@', letters
// above F, '~' and any non-ASCII code point are refused; 0x1F600 is checked as a single char32_t.
// A failure prints the code point in hex.
void InputNumDialogTest::filterRule() {
  const struct {
    char32_t c;
    bool pass;
  } cases[] = {{U' ', false}, {U'0', true},  {U'9', true},  {U'A', true},  {U'f', true},   {U'G', false},
               {U'g', false}, {U':', false}, {U'@', false}, {U'-', true},  {U'.', true},   {U'!', true},
               {U'/', true},  {U'\b', true}, {U'\r', true}, {U'~', false}, {U'数', false}, {0x1F600, false}};
  for (const auto& c : cases) QVERIFY2(HexTypingAccepts(c.c) == c.pass, qPrintable(QString::number(c.c, 16)));
}

// Each row is what gets typed and what the edit must then show after filtering.
void InputNumDialogTest::typingFilter_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("blank dropped") << "1 2"
                                 << "12";
  QTest::newRow("hex letters pass") << "aBcF09"
                                    << "aBcF09";
  QTest::newRow("letters above F dropped") << "GZxy1"
                                           << "1";
  QTest::newRow("minus and stop pass") << "1-2.3"
                                       << "1-2.3";
  QTest::newRow("punctuation from colon up dropped") << ":;<=>?@[_{|}~7"
                                                     << "7";
  QTest::newRow("below zero passes") << "+(*,/"
                                     << "+(*,/";
  QTest::newRow("chinese dropped") << "数1据"
                                   << "1";
}

void InputNumDialogTest::typingFilter() {
  QFETCH(QString, typed);
  TDlgInputNum dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  QLineEdit* edit = dlg.CBAddress->lineEdit();
  // Clears the shown value so only the typed text is compared.
  edit->clear();
  TypeText(edit, typed);
  QTEST(edit->text(), "shown");
  QTest::keyClick(edit, Qt::Key_Backspace);  // control keys pass
  QFETCH(QString, shown);
  // Backspace removes the last shown character. For "数1据", "1" is shown and becomes empty.
  QCOMPARE(edit->text(), shown.left(shown.size() - 1));
  dlg.reject();
}

// Hex is shown in upper case. A negative value is shown in hex as its 32-bit two's complement and
// in decimal with a minus sign.
void InputNumDialogTest::presetShown_data() {
  QTest::addColumn<int>("value");
  QTest::addColumn<bool>("decimal");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero hex") << 0 << false << "0";
  QTest::newRow("4660 hex") << 4660 << false << "1234";
  QTest::newRow("4660 dec") << 4660 << true << "4660";
  QTest::newRow("capital letters") << 0xABCD << false << "ABCD";
  QTest::newRow("-1 hex is 32 bits") << -1 << false << "FFFFFFFF";
  QTest::newRow("-5 dec") << -5 << true << "-5";
}

// The radix is chosen before SetValue, so the preset text is formatted in that radix. Cancel must
// leave Value as set.
void InputNumDialogTest::presetShown() {
  QFETCH(int, value);
  QFETCH(bool, decimal);
  TDlgInputNum dlg;
  (decimal ? dlg.RBDec : dlg.RBHex)->setChecked(true);
  dlg.SetValue(value);
  QString shown;
  QWidget* focus = nullptr;
  WhileModal(dlg, [&] {
    shown = dlg.CBAddress->currentText();
    focus = dlg.focusWidget();
    dlg.BtnCancel->click();
  });
  QVERIFY(!dlg.Execute(false));
  QTEST(shown, "text");
  QVERIFY(focus == dlg.CBAddress || focus == dlg.CBAddress->lineEdit());
  QCOMPARE(dlg.Value(), value);
}

// Hex reading is lenient. A character that is not a hex digit counts as digit 0 ("1-2" gives
// 0x102, "1数" gives 0x10). Empty text reads 0. More than eight digits keep the low 32 bits
// ("123456789" gives 0x23456789). Decimal reading is strict. It allows one sign and blanks around
// the number, and the value must fit int32_t. Anything else gives no value.
void InputNumDialogTest::readNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("decimal");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("value");
  QTest::newRow("hex plain") << "1A0" << false << true << 0x1A0;
  QTest::newRow("hex lower case") << "ff" << false << true << 0xFF;
  QTest::newRow("hex minus reads as digit 0") << "1-2" << false << true << 0x102;
  QTest::newRow("hex empty is 0") << "" << false << true << 0;
  QTest::newRow("hex keeps last 32 bits") << "123456789" << false << true << 0x23456789;
  QTest::newRow("hex all ones") << "FFFFFFFF" << false << true << -1;
  QTest::newRow("hex non-ascii one digit") << QStringLiteral("1数") << false << true << 0x10;
  QTest::newRow("dec plain") << "4660" << true << true << 4660;
  QTest::newRow("dec negative") << "-12" << true << true << -12;
  QTest::newRow("dec plus") << "+7" << true << true << 7;
  QTest::newRow("dec blanks around") << " 12 " << true << true << 12;
  QTest::newRow("dec lowest") << "-2147483648" << true << true << int(-2147483647 - 1);
  QTest::newRow("dec highest") << "2147483647" << true << true << 2147483647;
  QTest::newRow("dec too large") << "2147483648" << true << false << 0;
  QTest::newRow("dec hex letter") << "1A" << true << false << 0;
  QTest::newRow("dec empty") << "" << true << false << 0;
  QTest::newRow("dec sign only") << "-" << true << false << 0;
  QTest::newRow("dec two signs") << "+-1" << true << false << 0;
  QTest::newRow("dec fraction") << "1.5" << true << false << 0;
  QTest::newRow("dec inner blank") << "1 2" << true << false << 0;
}

// ReadNumber is static, so no dialog is needed. value is checked only when the text is valid.
void InputNumDialogTest::readNumber() {
  QFETCH(QString, text);
  QFETCH(bool, decimal);
  QFETCH(bool, valid);
  QFETCH(int, value);
  const std::optional<int32_t> v = TDlgInputNum::ReadNumber(text, decimal);
  QCOMPARE(v.has_value(), valid);
  if (valid) QCOMPARE(*v, value);
}

// Execute(true) shows the label list. Each entry reads "Addr(XXXX), name" with four upper-case hex
// digits. The list follows the symbol walk: program symbols, then each module, then its functions
// and their blocks. The duplicate MAIN stays.
void InputNumDialogTest::labelListOrderAndFilter() {
  const auto omf = SampleProgram();
  TDlgInputNum dlg;
  dlg.SetOmf(omf.get());
  QStringList shown;
  WhileModal(dlg, [&] {
    shown = Entries(dlg.LBListResult);
    dlg.BtnCancel->click();
  });
  dlg.Execute(true);
  QCOMPARE(shown, QStringList({"Addr(01A0), MAIN", "Addr(01B2), LOOP", "Addr(0200), M1LAB", "Addr(0210), F1LAB",
                               "Addr(0220), B1LAB", "Addr(0228), B2LAB", "Addr(0230), F2LAB", "Addr(FFFF), MAIN"}));

  // Rebuilt at every show: a new program replaces the old labels.
  TOmf other;
  other.Symbols = {Sym("START", 0x0000)};
  dlg.SetOmf(&other);
  WhileModal(dlg, [&] {
    shown = Entries(dlg.LBListResult);
    dlg.BtnCancel->click();
  });
  dlg.Execute(true);
  QCOMPARE(shown, QStringList({"Addr(0000), START"}));
}

// Execute(false) hides the list. visible and count start at values the assertions reject, so each
// reading must come from the running dialog. An empty program shows an empty list, and a null
// program also gives zero entries.
void InputNumDialogTest::labelListHiddenOrEmpty() {
  const auto omf = SampleProgram();
  TDlgInputNum dlg;
  dlg.SetOmf(omf.get());
  bool visible = true;
  WhileModal(dlg, [&] {
    visible = dlg.LBListResult->isVisible();
    dlg.BtnCancel->click();
  });
  dlg.Execute(false);
  QVERIFY(!visible);

  TOmf empty;  // a HEX or BIN load leaves no symbols
  dlg.SetOmf(&empty);
  int count = -1;
  WhileModal(dlg, [&] {
    visible = dlg.LBListResult->isVisible();
    count = dlg.LBListResult->count();
    dlg.BtnCancel->click();
  });
  dlg.Execute(true);
  QVERIFY(visible);
  QCOMPARE(count, 0);

  dlg.SetOmf(nullptr);
  WhileModal(dlg, [&] {
    count = dlg.LBListResult->count();
    dlg.BtnCancel->click();
  });
  dlg.Execute(true);
  QCOMPARE(count, 0);
}

// Picking an entry replaces the preset 0x1234 text with the label's four-digit hex address, and OK
// reads it.
void InputNumDialogTest::pickLabelThenConfirm() {
  const auto omf = SampleProgram();
  TDlgInputNum dlg;
  dlg.SetOmf(omf.get());
  dlg.SetValue(0x1234);
  QString picked;
  WhileModal(dlg, [&] {
    ClickEntry(dlg.LBListResult, 0);
    picked = dlg.CBAddress->currentText();
    dlg.BtnOK->click();
  });
  QVERIFY(dlg.Execute(true));
  QCOMPARE(picked, QStringLiteral("01A0"));
  QCOMPARE(dlg.Value(), 0x1A0);
}

// Picking a label while decimal is selected switches to hex, so "01B2" reads as 0x1B2 rather than
// failing as decimal.
void InputNumDialogTest::pickLabelInDecimalSwitchesToHex() {
  const auto omf = SampleProgram();
  TDlgInputNum dlg;
  dlg.SetOmf(omf.get());
  dlg.RBDec->setChecked(true);
  WhileModal(dlg, [&] {
    ClickEntry(dlg.LBListResult, 1);
    dlg.BtnOK->click();
  });
  QVERIFY(dlg.Execute(true));
  QVERIFY(dlg.RBHex->isChecked());
  QCOMPARE(dlg.Value(), 0x01B2);
}

// Every confirmed text is added to the history, duplicates included; the cancelled "77" is not.
// Value comes from the last confirmed entry, "2f" read as hex.
void InputNumDialogTest::historyKeepsConfirmedEntries() {
  TDlgInputNum dlg;
  const auto enter = [&](const QString& text, bool confirm) {
    WhileModal(dlg, [&, text, confirm] {
      dlg.CBAddress->setEditText(text);
      (confirm ? dlg.BtnOK : dlg.BtnCancel)->click();
    });
    return dlg.Execute(false);
  };
  QVERIFY(enter("10", true));
  QVERIFY(enter("10", true));
  QVERIFY(!enter("77", false));
  QVERIFY(enter("2f", true));
  QStringList history;
  for (int i = 0; i < dlg.CBAddress->count(); ++i) history << dlg.CBAddress->itemText(i);
  QCOMPARE(history, QStringList({"10", "10", "2f"}));
  QCOMPARE(dlg.Value(), 0x2F);
}

// Return in the edit confirms exactly once. One history entry shows that the text was accepted a
// single time.
void InputNumDialogTest::enterConfirmsOnce() {
  TDlgInputNum dlg;
  WhileModal(dlg, [&] {
    QLineEdit* edit = dlg.CBAddress->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, "3C");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QVERIFY(dlg.Execute(false));
  QCOMPARE(dlg.Value(), 0x3C);
  QCOMPARE(dlg.CBAddress->count(), 1);
}

void InputNumDialogTest::cancelKeepsValue() {
  TDlgInputNum dlg;
  dlg.SetValue(77);
  WhileModal(dlg, [&] {
    dlg.CBAddress->setEditText("FFFF");
    dlg.BtnCancel->click();
  });
  QVERIFY(!dlg.Execute(true));
  QCOMPARE(dlg.Value(), 77);
  QCOMPARE(dlg.CBAddress->count(), 0);
}

// The scripted host records the dialog's message in its transcript for the test to read. A bad
// decimal entry raises InvalidDecimalMessage followed by the text, keeps the dialog open and
// leaves the history and Value untouched until a valid entry is confirmed.
void InputNumDialogTest::badDecimalKeepsDialogOpen() {
  TQtHost host;
  host.SetScripted(true);
  TDlgInputNum dlg;
  dlg.SetHost(&host);
  dlg.SetValue(5);
  dlg.RBDec->setChecked(true);
  bool stillOpen = false;
  WhileModal(dlg, [&] {
    dlg.CBAddress->setEditText("1A");
    dlg.BtnOK->click();
    stillOpen = dlg.isVisible();
    // The user corrects the entry and confirms.
    dlg.CBAddress->setEditText("26");
    dlg.BtnOK->click();
  });
  QVERIFY(dlg.Execute(false));
  QVERIFY(stillOpen);
  QCOMPARE(host.Transcript(), QStringList({TDlgInputNum::InvalidDecimalMessage() + "1A"}));
  QCOMPARE(dlg.Value(), 26);
  QCOMPARE(dlg.CBAddress->count(), 1);  // the rejected text did not enter the history
  QCOMPARE(dlg.CBAddress->itemText(0), QStringLiteral("26"));

  // Giving up after the message leaves Value as it was.
  dlg.SetValue(9);
  // Empty text is invalid in decimal, so OK adds a second message, and Cancel then closes the
  // dialog with Value still 9.
  WhileModal(dlg, [&] {
    dlg.CBAddress->setEditText("");
    dlg.BtnOK->click();
    dlg.BtnCancel->click();
  });
  QVERIFY(!dlg.Execute(false));
  QCOMPARE(dlg.Value(), 9);
  QCOMPARE(host.Transcript().size(), 2);
}

// Switching the radix does not convert the text: "20" stays "20" and is read in decimal at OK,
// giving 20 and not 0x20. The next Execute keeps decimal selected and shows the stored 20 as "20".
void InputNumDialogTest::radixPersistsAndTextIsNotConverted() {
  TDlgInputNum dlg;
  dlg.SetValue(0x20);
  QString before, after;
  WhileModal(dlg, [&] {
    before = dlg.CBAddress->currentText();
    dlg.RBDec->click();
    after = dlg.CBAddress->currentText();
    dlg.BtnOK->click();
  });
  QVERIFY(dlg.Execute(false));
  QCOMPARE(before, QStringLiteral("20"));
  QCOMPARE(after, QStringLiteral("20"));
  QCOMPARE(dlg.Value(), 20);  // read in the radix selected at OK

  QString next;
  WhileModal(dlg, [&] {
    next = dlg.CBAddress->currentText();
    dlg.BtnCancel->click();
  });
  dlg.Execute(false);
  QVERIFY(dlg.RBDec->isChecked());
  QCOMPARE(next, QStringLiteral("20"));
}

// Same entry point as the other dialog test: every private slot runs in turn.
QTEST_MAIN(InputNumDialogTest)
#include "InputNumDialogTest.moc"
