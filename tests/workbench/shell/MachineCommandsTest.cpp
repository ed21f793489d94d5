// The whole-machine simulation in the real frame (offscreen): the switch
// 设置 > 外设仿真 and its memory across a restart, the serial terminal
// showing what a program sends during a run, the port panel driving INT0
// like a key, and the cycle counter and stopwatch of the status bar.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <initializer_list>

#include "FrameBench.h"
#include "link/Port.h"
#include "mcu/MachineSim.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "views/WinPorts.h"
#include "views/WinTerminal.h"

using namespace wb51;

namespace {

using TBench = test::TFrameBench;

void Put(TCPU& cpu, uint16_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) cpu.Code[at++] = b;
}

// Sends "Hi!" CR LF on the serial port with TI polling, then stops at 001FH.
void PutHello(TCPU& cpu) {
  Put(cpu, 0x0000, {0x75, 0x89, 0x20,  // MOV TMOD,#20H
                    0x75, 0x8D, 0xFF,  // MOV TH1,#0FFH
                    0x75, 0x8B, 0xFF,  // MOV TL1,#0FFH
                    0x75, 0x98, 0x50,  // MOV SCON,#50H
                    0xD2, 0x8E,        // SETB TR1
                    0x90, 0x00, 0x30,  // MOV DPTR,#0030H
                    0xE4,              // 0011 CLR A
                    0x93,              // MOVC A,@A+DPTR
                    0x60, 0x0A,        // JZ 001FH
                    0xF5, 0x99,        // MOV SBUF,A
                    0x30, 0x99, 0xFD,  // JNB TI,$
                    0xC2, 0x99,        // CLR TI
                    0xA3,              // INC DPTR
                    0x80, 0xF2,        // SJMP 0011H
                    0x80, 0xFE});      // 001F SJMP $
  Put(cpu, 0x0030, {'H', 'i', '!', '\r', '\n', 0});
}

// Counts falling edges on INT0 in 30H and shows the count inverted on P1.
void PutKeyCounter(TCPU& cpu) {
  Put(cpu, 0x0000, {0x02, 0x00, 0x30});  // LJMP 0030H
  Put(cpu, 0x0003, {0x02, 0x00, 0x40});  // LJMP 0040H
  Put(cpu, 0x0030,
      {0xD2, 0x88,        // SETB IT0
       0x75, 0xA8, 0x81,  // MOV IE,#81H
       0x80, 0xFE});      // SJMP $
  Put(cpu, 0x0040,
      {0x05, 0x30,  // INC 30H
       0xE5, 0x30,  // MOV A,30H
       0xF4,        // CPL A
       0xF5, 0x90,  // MOV P1,A
       0x32});      // RETI
}

}  // namespace

class MachineCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void switchIsRememberedAndResetsTheTarget();
  void terminalShowsWhatTheProgramSends();
  void portPanelKeyRaisesInt0();
  void cycleCounterAndStopwatch();
  void crystalFrequencyIsAskedAndRemembered();
  void terminalAndPortBoundsAreRemembered();
};

void MachineCommandsTest::switchIsRememberedAndResetsTheTarget() {
  TBench b;
  QAction* sim = b.A("AOptionPeripheralSim");
  QVERIFY(sim && sim->isCheckable());
  QVERIFY(sim->isChecked());  // on for a new configuration
  QCOMPARE(b.Form->Port().Machine, &b.Form->Machine());
  QCOMPARE(b.Form->Cpu().Sfr(sfr::P1), uint8_t(0xFF));

  sim->trigger();
  QVERIFY(!sim->isChecked());
  QVERIFY(!b.Form->Option().PeripheralSim);
  QVERIFY(b.Form->Port().Machine == nullptr);
  QCOMPARE(b.Form->Cpu().Sfr(sfr::P1), uint8_t(0x00));  // the instruction-only reset clears every SFR
  QVERIFY(!b.Form->findChild<QLabel*>(QStringLiteral("StatusCycles"))->isVisible());

  b.Restart();
  QVERIFY(!b.A("AOptionPeripheralSim")->isChecked());
  QVERIFY(b.Form->Port().Machine == nullptr);
  b.A("AOptionPeripheralSim")->trigger();
  QVERIFY(b.Form->Option().PeripheralSim);
  QCOMPARE(b.Form->Cpu().Sfr(sfr::P1), uint8_t(0xFF));
  b.Restart();
  QVERIFY(b.A("AOptionPeripheralSim")->isChecked());
}

void MachineCommandsTest::terminalShowsWhatTheProgramSends() {
  TBench b;
  PutHello(b.Form->Cpu());
  b.A("AViewTerminal")->trigger();
  TWinTerminal* terminal = b.Form->TerminalWindow();
  QVERIFY(terminal);
  b.Form->UpdateActions();
  QVERIFY(b.A("AViewTerminal")->isChecked());
  QVERIFY(!terminal->TextView()->accessibleName().isEmpty());

  b.Form->BreakpointTable().Add(0x001F);
  b.A("ADebugRun")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x001F));
  terminal->Poll();
  QCOMPARE(terminal->TextView()->toPlainText(), QStringLiteral("Hi!\n"));
  QVERIFY(terminal->HexView()->toPlainText().startsWith(QStringLiteral("0000: 48 69 21 0D 0A")));

  // Typed text reaches the receiver as frames, a CR at the end.
  terminal->InputLine()->setText(QStringLiteral("ok"));
  terminal->SendInput();
  QVERIFY(terminal->InputLine()->text().isEmpty());
  b.Form->Machine().Run(2000);  // the program ignores its receiver: "o" stays in SBUF
  QCOMPARE(b.Form->Cpu().Sfr(sfr::SBUF), uint8_t('o'));
  QCOMPARE(b.Form->Cpu().Sfr(sfr::SCON) & 0x01, 0x01);

  // With the switch off the terminal says why it sends nothing.
  b.A("AOptionPeripheralSim")->trigger();
  terminal->Poll();
  QVERIFY(!terminal->InputLine()->isEnabled());
}

void MachineCommandsTest::portPanelKeyRaisesInt0() {
  TBench b;
  PutKeyCounter(b.Form->Cpu());
  b.A("AViewPorts")->trigger();
  TWinPorts* ports = b.Form->PortsWindow();
  QVERIFY(ports);
  TMachineSim& sim = b.Form->Machine();
  sim.Run(20);
  QCOMPARE(b.Form->Cpu().IRam[0x30], uint8_t(0));

  QToolButton* key = ports->PinButton(3, 2);
  QVERIFY(key->isEnabled());
  QVERIFY(key->toolTip().contains(QStringLiteral("P3.2/INT0")));
  for (int press = 1; press <= 3; ++press) {
    key->click();  // held low
    QVERIFY(key->isChecked());
    QVERIFY(key->accessibleName().contains(QStringLiteral("外部拉低")));
    sim.Run(20);
    key->click();  // released
    sim.Run(20);
    QCOMPARE(b.Form->Cpu().IRam[0x30], uint8_t(press));
  }
  ports->Poll();
  QCOMPARE(ports->Model().Ports[1].Pins, uint8_t(0xFC));
  QCOMPARE(ports->PinButton(1, 0)->text(), QStringLiteral("0"));
  QCOMPARE(ports->PinButton(1, 2)->text(), QStringLiteral("1"));
}

void MachineCommandsTest::cycleCounterAndStopwatch() {
  TBench b;
  PutKeyCounter(b.Form->Cpu());
  b.A("ADebugStep")->trigger();  // LJMP: two cycles
  b.Form->UpdateActions();
  QCOMPARE(b.Form->CycleCounterText(), QStringLiteral("周期 2"));
  QVERIFY(b.Form->findChild<QLabel*>(QStringLiteral("StatusCycles"))->isVisible());
  b.Form->ResetStopwatch();
  QCOMPARE(b.Form->StopwatchText(), QStringLiteral("秒表 0.000 µs（0 周期）"));
  b.A("ADebugStep")->trigger();  // SETB IT0: one cycle
  b.A("ADebugStep")->trigger();  // MOV IE,#81H: two
  // Three cycles of 12 periods at 11.0592 MHz.
  QCOMPARE(b.Form->StopwatchText(), QStringLiteral("秒表 3.255 µs（3 周期）"));
  QCOMPARE(b.Form->CycleCounterText(), QStringLiteral("周期 5"));
  b.A("ADebugReset")->trigger();
  QCOMPARE(b.Form->CycleCounterText(), QStringLiteral("周期 0"));
  QCOMPARE(b.Form->StopwatchText(), QStringLiteral("秒表 0.000 µs（0 周期）"));

  // During a run the status bar follows the counter; at rest nothing polls.
  auto* label = b.Form->findChild<QLabel*>(QStringLiteral("StatusCycles"));
  QString duringRun;
  QTimer::singleShot(600, b.Form.get(), [&] {
    duringRun = label->text();
    b.A("ADebugStop")->trigger();
  });
  b.A("ADebugRun")->trigger();  // the key counter idles in SJMP $
  QVERIFY2(duringRun.startsWith(QStringLiteral("周期 ")) && duringRun != QStringLiteral("周期 0"),
           qPrintable(duringRun));
  QCOMPARE(label->text(), b.Form->CycleCounterText());
  const QList<QTimer*> timers = b.Form->findChildren<QTimer*>();
  QVERIFY(std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive() && t->interval() == 200; }));
}

// 设置 > 晶振频率... asks in MHz (offering the current value); the stopwatch
// and its tool tip follow, a restart keeps it, and a text that is no
// frequency in range is refused with a message, keeping the old one.
void MachineCommandsTest::crystalFrequencyIsAskedAndRemembered() {
  TBench b;
  QAction* crystal = b.A("AOptionCrystal");
  QVERIFY(crystal);
  QVERIFY(b.Form->findChild<QMenu*>(QStringLiteral("MenuOption"))->actions().contains(crystal));
  QString offered;
  QString answer = QStringLiteral("12");
  b.Form->AskText = [&](const QString&, const QString&, const QString& initial) -> std::optional<QString> {
    offered = initial;
    return answer;
  };
  PutKeyCounter(b.Form->Cpu());
  b.A("ADebugStep")->trigger();  // LJMP: two cycles
  b.Form->ResetStopwatch();
  b.A("ADebugStep")->trigger();  // SETB IT0: one cycle
  crystal->trigger();
  QCOMPARE(offered, QStringLiteral("11.0592"));
  QCOMPARE(b.Form->Option().CrystalHz, 12000000u);
  QCOMPARE(b.Form->StopwatchText(), QStringLiteral("秒表 1.000 µs（1 周期）"));
  QVERIFY(
      b.Form->findChild<QToolButton*>(QStringLiteral("StatusStopwatch"))->toolTip().contains(QStringLiteral("12 MHz")));

  b.Restart();
  QCOMPARE(b.Form->Option().CrystalHz, 12000000u);
  b.Form->AskText = [&](const QString&, const QString&, const QString& initial) -> std::optional<QString> {
    offered = initial;
    return answer;
  };
  for (const char* bad : {"0", "12 MHz", "abc"}) {
    answer = QString::fromLatin1(bad);
    b.Host.ClearTranscript();
    b.A("AOptionCrystal")->trigger();
    QCOMPARE(offered, QStringLiteral("12"));
    QCOMPARE(b.Form->Option().CrystalHz, 12000000u);
    QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("晶振频率应是 0.1 到 100 之间的 MHz 数：") + answer}));
  }
}

// The serial terminal and the port panel are view windows like the others:
// one of each, their View items checked while they are open, and the bounds
// they had when closed (or at exit) taken again, also after a restart.
void MachineCommandsTest::terminalAndPortBoundsAreRemembered() {
  TBench b;
  b.Form->resize(1000, 700);
  QApplication::processEvents();
  b.A("AViewTerminal")->trigger();
  b.A("AViewPorts")->trigger();
  QVERIFY(b.Form->TerminalWindow() && b.Form->PortsWindow());
  b.Form->UpdateActions();
  QVERIFY(b.A("AViewTerminal")->isChecked() && b.A("AViewPorts")->isChecked());
  b.A("AViewTerminal")->trigger();  // a second time: the same window
  QCOMPARE(b.Form->ChildWindows().size(), 2);
  b.Form->TerminalWindow()->Frame()->setGeometry(10, 20, 420, 260);
  b.Form->PortsWindow()->Frame()->setGeometry(450, 30, 380, 300);
  b.Form->TerminalWindow()->Frame()->close();
  QApplication::processEvents();
  b.Form->UpdateActions();
  QVERIFY(!b.Form->TerminalWindow());
  QVERIFY(!b.A("AViewTerminal")->isChecked());
  QCOMPARE(b.Form->Option().TerminalWindow, (TWindowPlacement{10, 20, 420, 260}));

  b.Restart();  // the port panel was open at exit
  b.Form->resize(1000, 700);
  QApplication::processEvents();
  QVERIFY(!b.Form->PortsWindow());  // neither reopens by itself
  b.A("AViewTerminal")->trigger();
  b.A("AViewPorts")->trigger();
  QCOMPARE(b.Form->TerminalWindow()->Frame()->geometry(), QRect(10, 20, 420, 260));
  QCOMPARE(b.Form->PortsWindow()->Frame()->geometry(), QRect(450, 30, 380, 300));
}

int main(int argc, char** argv) { return test::RunFrameTest<MachineCommandsTest>(argc, argv); }

#include "MachineCommandsTest.moc"
