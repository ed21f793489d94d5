// The emulation-mode dialog's CPU and check-box rules and the port dialog,
// driven through their real controls.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "WhileModal.h"
#include "link/DlgEmluatorMode.h"
#include "link/DlgSelectPort.h"
#include "platform/RadioGroup.h"

using namespace wb51;
using test::WhileModal;

namespace {

// Clicks the centre of the row's on-screen rectangle in the viewport, so the selection goes
// through the list's own mouse handling and fires the CPU rule the way a user's click does. Every
// caller has shown the dialog first, directly or through WhileModal, so the row has a real
// rectangle to click.
void ClickCpu(TDlgEmluatorMode& dlg, int row) {
  QListWidget* list = dlg.LBEmlutorCPU;
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// Each private slot is one test case. A slot ending in _data supplies rows to the slot of the same
// name, which reads them through QFETCH and QTEST.
class EmulatorDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void modeDialogControls();
  void cpuRuleOnShowing_data();
  void cpuRuleOnShowing();
  void choosing1051ForcesUserRamAndClearsBoxes();
  void c320BoxesControlRamGroup();
  void boxRuleIgnoresCpuType();
  void clickingTheSelectedCpuAppliesItsRule();
  void okStoresAndCancelKeeps();
  void confirmingWithoutChangeStillConfirms();
  void outOfRangeSettingsFallBack();
  void portDialogEntries();
  void portDialogOkAndCancel_data();
  void portDialogOkAndCancel();
};

// The controls are looked up by object name, so the names the form exposes are checked as well as
// the member pointers. The list order fixes which CpuType each row stands for; the tests below
// rely on it: row 2 is 1051/2051, row 3 is 8751/89C51, row 5 is 80C320.
void EmulatorDialogsTest::modeDialogControls() {
  TDlgEmluatorMode dlg;
  QCOMPARE(dlg.windowTitle(), QStringLiteral("仿真模式"));
  auto* list = dlg.findChild<QListWidget*>(QStringLiteral("LBEmlutorCPU"));
  QVERIFY(list);
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  QCOMPARE(names, QStringList({"8031/8032", "80C552", "1051/2051", "8751/89C51", "8752/89C52", "80C320"}));
  auto* ram = dlg.findChild<TRadioGroup*>(QStringLiteral("RGEmlutorRAM"));
  auto* rom = dlg.findChild<TRadioGroup*>(QStringLiteral("RGEmlutorROM"));
  QVERIFY(ram && rom);
  QCOMPARE(ram->title(), QStringLiteral("R&AM"));
  QCOMPARE(ram->Button(0)->text(), QStringLiteral("用户 RAM"));
  QCOMPARE(ram->Button(1)->text(), QStringLiteral("系统 RAM"));
  QCOMPARE(rom->title(), QStringLiteral("R&OM"));
  QCOMPARE(rom->Button(0)->text(), QStringLiteral("用户 ROM"));
  QCOMPARE(rom->Button(1)->text(), QStringLiteral("系统 ROM"));
  auto* p36 = dlg.findChild<QCheckBox*>(QStringLiteral("CBP36"));
  auto* p37 = dlg.findChild<QCheckBox*>(QStringLiteral("CBP37"));
  QVERIFY(p36 && p37);
  QCOMPARE(p36->text(), QStringLiteral("设P3.6为I/O或WR（勾=I/O）"));
  QCOMPARE(p37->text(), QStringLiteral("设P3.7为I/O或RD（勾=I/O）"));
  QVERIFY(!p36->isEnabled() && !p37->isEnabled());  // the form's initial state
  auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("BtnOK"));
  QVERIFY(ok && ok->isDefault());
  QCOMPARE(ok->text(), QStringLiteral("确认"));
  QCOMPARE(dlg.BtnCancel->text(), QStringLiteral("取消"));
}

// Settings as read from the file, then the CPU rule applied on showing.
void EmulatorDialogsTest::cpuRuleOnShowing_data() {
  QTest::addColumn<int>("cpu");
  QTest::addColumn<int>("ram");
  QTest::addColumn<int>("p36");
  QTest::addColumn<int>("p37");
  QTest::addColumn<bool>("boxesEnabled");
  QTest::addColumn<bool>("p36Ticked");
  QTest::addColumn<bool>("p37Ticked");
  QTest::addColumn<int>("ramShown");
  QTest::addColumn<bool>("ramEnabled");
  QTest::newRow("8031 system RAM") << 0 << 1 << 0 << 0 << false << false << false << 1 << true;
  QTest::newRow("80C552 stale ticks cleared") << 1 << 1 << 1 << 1 << false << false << false << 1 << true;
  QTest::newRow("1051 forces user RAM") << 2 << 1 << 0 << 0 << false << false << false << 0 << false;
  QTest::newRow("8751 boxes on, RAM forced") << 3 << 1 << 0 << 1 << true << false << true << 0 << false;
  QTest::newRow("8752 RAM forced") << 4 << 1 << 0 << 0 << true << false << false << 0 << false;
  QTest::newRow("80C320 free") << 5 << 1 << 0 << 0 << true << false << false << 1 << true;
  QTest::newRow("80C320 ticked P3.6") << 5 << 0 << 1 << 0 << true << true << false << 0 << false;
}

// LoadFrom alone applies the CPU rule, without the dialog being shown.
void EmulatorDialogsTest::cpuRuleOnShowing() {
  QFETCH(int, cpu);
  QFETCH(int, ram);
  QFETCH(int, p36);
  QFETCH(int, p37);
  TEmulatorSettings s;
  s.CpuType = static_cast<uint8_t>(cpu);
  s.Ram = static_cast<uint8_t>(ram);
  s.P36 = static_cast<uint8_t>(p36);
  s.P37 = static_cast<uint8_t>(p37);
  TDlgEmluatorMode dlg;
  dlg.LoadFrom(s);
  QCOMPARE(dlg.LBEmlutorCPU->currentRow(), cpu);
  QTEST(dlg.CBP36->isEnabled(), "boxesEnabled");
  QTEST(dlg.CBP37->isEnabled(), "boxesEnabled");
  QTEST(dlg.CBP36->isChecked(), "p36Ticked");
  QTEST(dlg.CBP37->isChecked(), "p37Ticked");
  QTEST(dlg.RGEmlutorRAM->ItemIndex(), "ramShown");
  QTEST(dlg.RGEmlutorRAM->isEnabled(), "ramEnabled");
}

// Starts from 80C320 with both boxes ticked. Choosing 1051 must untick and disable them, not only
// disable them.
void EmulatorDialogsTest::choosing1051ForcesUserRamAndClearsBoxes() {
  TEmulatorSettings s;
  s.CpuType = 5;
  s.Ram = 0;
  s.P36 = 1;
  s.P37 = 1;
  TDlgEmluatorMode dlg;
  dlg.LoadFrom(s);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  // Moving to system RAM first makes the forced return to index 0 visible after the click.
  dlg.RGEmlutorRAM->SetItemIndex(1);
  ClickCpu(dlg, 2);
  QCOMPARE(dlg.LBEmlutorCPU->currentRow(), 2);
  QCOMPARE(dlg.RGEmlutorRAM->ItemIndex(), 0);
  QVERIFY(!dlg.RGEmlutorRAM->isEnabled());
  QVERIFY(!dlg.CBP36->isEnabled() && !dlg.CBP37->isEnabled());
  QVERIFY(!dlg.CBP36->isChecked() && !dlg.CBP37->isChecked());
}

// Ticking either box on 80C320 forces user RAM and locks the group. It stays locked while any box
// is ticked and is released only when both are clear.
void EmulatorDialogsTest::c320BoxesControlRamGroup() {
  TEmulatorSettings s;  // 8031, system RAM
  TDlgEmluatorMode dlg;
  dlg.LoadFrom(s);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  ClickCpu(dlg, 5);
  QVERIFY(dlg.CBP36->isEnabled() && dlg.CBP37->isEnabled());
  QVERIFY(dlg.RGEmlutorRAM->isEnabled());
  QCOMPARE(dlg.RGEmlutorRAM->ItemIndex(), 1);

  QTest::mouseClick(dlg.CBP37, Qt::LeftButton);
  QVERIFY(dlg.CBP37->isChecked());
  QCOMPARE(dlg.RGEmlutorRAM->ItemIndex(), 0);
  QVERIFY(!dlg.RGEmlutorRAM->isEnabled());

  // Trace: P3.7 is ticked here. Ticking P3.6 gives both ticked, unticking P3.7 leaves only P3.6,
  // and unticking P3.6 leaves none, which frees the group.
  QTest::mouseClick(dlg.CBP36, Qt::LeftButton);
  QTest::mouseClick(dlg.CBP37, Qt::LeftButton);  // one box still ticked
  QVERIFY(!dlg.RGEmlutorRAM->isEnabled());
  QTest::mouseClick(dlg.CBP36, Qt::LeftButton);  // both clear
  QVERIFY(!dlg.CBP36->isChecked() && !dlg.CBP37->isChecked());
  QVERIFY(dlg.RGEmlutorRAM->isEnabled());
  QCOMPARE(dlg.RGEmlutorRAM->ItemIndex(), 0);  // stays on user RAM until changed
}

// The box rule alone decides whether the group is enabled. On 8751 the CPU rule disabled it, yet
// ticking and unticking P3.6 enables it again.
void EmulatorDialogsTest::boxRuleIgnoresCpuType() {
  TEmulatorSettings s;
  s.CpuType = 3;  // 8751/89C51: RAM group forced and disabled on showing
  TDlgEmluatorMode dlg;
  dlg.LoadFrom(s);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  QVERIFY(!dlg.RGEmlutorRAM->isEnabled());
  QTest::mouseClick(dlg.CBP36, Qt::LeftButton);
  QVERIFY(!dlg.RGEmlutorRAM->isEnabled());
  QTest::mouseClick(dlg.CBP36, Qt::LeftButton);
  QVERIFY(dlg.RGEmlutorRAM->isEnabled());
}

// The CPU rule runs on a click in the list, also on the CPU already
// selected: after the boxes freed the RAM group, clicking 8751 again forces
// the user's RAM once more.
void EmulatorDialogsTest::clickingTheSelectedCpuAppliesItsRule() {
  TEmulatorSettings s;
  s.CpuType = 3;
  TDlgEmluatorMode dlg;
  dlg.LoadFrom(s);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  QTest::mouseClick(dlg.CBP36, Qt::LeftButton);
  QTest::mouseClick(dlg.CBP36, Qt::LeftButton);
  QVERIFY(dlg.RGEmlutorRAM->isEnabled());
  // System RAM is set so that re-applying the 8751 rule shows as a reset to index 0.
  dlg.RGEmlutorRAM->SetItemIndex(1);
  ClickCpu(dlg, 3);
  QCOMPARE(dlg.LBEmlutorCPU->currentRow(), 3);
  QCOMPARE(dlg.RGEmlutorRAM->ItemIndex(), 0);
  QVERIFY(!dlg.RGEmlutorRAM->isEnabled());
}

// The same clicks run once ending in OK and once in Cancel. Execute returns true only on OK and
// writes the controls into s only then; on Cancel s must compare equal to its copy.
void EmulatorDialogsTest::okStoresAndCancelKeeps() {
  for (const bool confirm : {true, false}) {
    TEmulatorSettings s;
    s.CpuType = 1;
    s.PortChoice = 3;
    const TEmulatorSettings before = s;
    TDlgEmluatorMode dlg;
    // WhileModal is set up before Execute, because Execute blocks until the dialog closes. Every
    // lambda here ends by closing the dialog.
    WhileModal(dlg, [&] {
      ClickCpu(dlg, 5);
      QTest::mouseClick(dlg.CBP36, Qt::LeftButton);
      dlg.RGEmlutorROM->Button(0)->click();
      (confirm ? dlg.BtnOK : dlg.BtnCancel)->click();
    });
    const bool accepted = dlg.Execute(s);
    QCOMPARE(accepted, confirm);
    if (confirm) {
      QCOMPARE(int(s.CpuType), 5);
      // Ticking P3.6 on 80C320 forced user RAM. P3.7 stays clear because 80C552 untick both boxes
      // on showing.
      QCOMPARE(int(s.Ram), 0);
      QCOMPARE(int(s.Rom), 0);
      QCOMPARE(int(s.P36), 1);
      QCOMPARE(int(s.P37), 0);
      QCOMPARE(int(s.PortChoice), 3);  // not this dialog's field
    } else {
      QVERIFY(s == before);
    }
  }
}

void EmulatorDialogsTest::confirmingWithoutChangeStillConfirms() {
  TEmulatorSettings s;
  s.CpuType = 4;
  s.Ram = 0;
  s.Rom = 0;
  const TEmulatorSettings before = s;
  TDlgEmluatorMode dlg;
  // Return triggers the default OK button. Confirming unchanged settings still counts as accepted.
  WhileModal(dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Return); });  // the default button
  QVERIFY(dlg.Execute(s));
  QVERIFY(s == before);
}

// Each out-of-range stored value falls back. CPU 9 gives row 0; Ram 7 and Rom 200 give index 1.
// StoreTo writes the fallbacks back into s. PortChoice 6 is past the six port entries and gives
// entry 0.
void EmulatorDialogsTest::outOfRangeSettingsFallBack() {
  TEmulatorSettings s;
  s.CpuType = 9;
  s.Ram = 7;
  s.Rom = 200;
  s.PortChoice = 6;
  TDlgEmluatorMode mode;
  mode.LoadFrom(s);
  QCOMPARE(mode.LBEmlutorCPU->currentRow(), 0);
  QCOMPARE(mode.RGEmlutorRAM->ItemIndex(), 1);
  QCOMPARE(mode.RGEmlutorROM->ItemIndex(), 1);
  mode.StoreTo(s);
  QCOMPARE(int(s.CpuType), 0);
  QCOMPARE(int(s.Ram), 1);
  QCOMPARE(int(s.Rom), 1);
  TDlgSelectPort port;
  port.LoadFrom(s);
  QCOMPARE(port.RGSelectPort->ItemIndex(), 0);
}

// Four serial ports, then two parallel ports. PortChoice is the index of the button.
void EmulatorDialogsTest::portDialogEntries() {
  TDlgSelectPort dlg;
  auto* rg = dlg.findChild<TRadioGroup*>(QStringLiteral("RGSelectPort"));
  QVERIFY(rg);
  QStringList entries;
  for (int i = 0; i < rg->Count(); ++i) entries << rg->Button(i)->text();
  QCOMPARE(entries, QStringList({"串口  1", "串口  2", "串口  3", "串口  4", "并口  1", "并口  2"}));
  QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("BtnOK"))->isDefault());
}

// stored is PortChoice before the dialog, picked is the button clicked, and result is PortChoice
// afterwards. Cancel keeps the stored value.
void EmulatorDialogsTest::portDialogOkAndCancel_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<int>("picked");
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<int>("result");
  QTest::newRow("ok new entry") << 0 << 2 << true << 2;
  QTest::newRow("ok parallel entry") << 1 << 4 << true << 4;
  QTest::newRow("ok same entry") << 3 << 3 << true << 3;
  QTest::newRow("cancel") << 1 << 5 << false << 1;
}

void EmulatorDialogsTest::portDialogOkAndCancel() {
  QFETCH(int, stored);
  QFETCH(int, picked);
  QFETCH(bool, confirm);
  TEmulatorSettings s;
  s.PortChoice = static_cast<uint8_t>(stored);
  s.CpuType = 2;
  TDlgSelectPort dlg;
  // -2 matches no button index, so the comparison fails if the modal lambda never ran.
  int shownSelection = -2;
  WhileModal(dlg, [&] {
    shownSelection = dlg.RGSelectPort->ItemIndex();
    QTest::mouseClick(dlg.RGSelectPort->Button(picked), Qt::LeftButton);
    (confirm ? dlg.BtnOK : dlg.BtnCancel)->click();
  });
  QCOMPARE(dlg.Execute(s), confirm);
  QCOMPARE(shownSelection, stored);
  QTEST(int(s.PortChoice), "result");
  // CpuType is unchanged: the port dialog writes only PortChoice.
  QCOMPARE(int(s.CpuType), 2);
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EmulatorDialogsTest)
#include "EmulatorDialogsTest.moc"
