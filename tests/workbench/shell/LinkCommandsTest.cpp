// The frame and the emulator link, against the ice51 stand-in: the link's
// state in the status bar, a lost emulator, another port, another emulation
// mode while connected.
#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <ctime>

#include "FrameBench.h"
#include "link/DlgEmluatorMode.h"
#include "link/DlgSelectPort.h"
#include "link/Port.h"
#include "objcode/Omf.h"
#include "platform/RadioGroup.h"
#include "shell/MainForm.h"

using namespace wb51;
using test::TFrameBench;

namespace {

// Processor time this process spends while its event loop runs for ms.
double CpuSecondsWhileIdle(int ms) {
  const std::clock_t before = std::clock();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return double(std::clock() - before) / CLOCKS_PER_SEC;
}

// Runs act once the next modal dialog's loop is running.
template <class F>
void WhenModal(F act) {
  QTimer::singleShot(0, act);
}

}  // namespace

class LinkCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void statusBarShowsTheLink();
  void lostEmulatorDropsToOfflineOnce();
  void anotherPortConnectsAndDownloadsTheProgram();
  void emulationModeWithThePortOpenDownloadsItsSet();
};

void LinkCommandsTest::statusBarShowsTheLink() {
  {
    TFrameBench b;
    QCOMPARE(b.Form->LinkStatusPanel()->text(), QStringLiteral("脱机仿真"));
  }
#ifdef ICE51_EXE
  test::TIceProcess ice;
  QVERIFY(ice.Started());
  TFrameBench b(TMainForm::TPortDialog::Accept);
  QCOMPARE(b.Form->LinkStatusPanel()->text(), QStringLiteral("COM1 已连接"));
  QCOMPARE(b.Form->LinkStatusPanel()->accessibleName(), QStringLiteral("COM1 已连接"));
#endif
}

// The emulator goes away while the workbench is connected and idle: the
// user is asked once, the workbench is offline, nothing says "running" and
// the event loop sleeps again.
void LinkCommandsTest::lostEmulatorDropsToOfflineOnce() {
#ifndef ICE51_EXE
  QSKIP("ice51 is not built on this platform");
#else
  test::TIceProcess ice;
  QVERIFY(ice.Started());
  TFrameBench b(TMainForm::TPortDialog::Accept);
  QVERIFY(b.Form->Port().IsOpen());
  b.Host.ClearTranscript();
  b.Host.QueueAnswer(TAnswer::No);
  ice.Kill();
  QTRY_VERIFY_WITH_TIMEOUT(!b.Form->Port().IsOpen(), 3000);
  QCOMPARE(b.Host.Transcript(), QStringList({QString::fromUtf8(TPort::NotConnectedText)}));
  b.Form->UpdateActions();
  QCOMPARE(b.Form->LinkStatusPanel()->text(), QStringLiteral("脱机仿真"));
  QCOMPARE(b.Form->StatusText(2), QStringLiteral("等待状态"));
  QVERIFY(b.A("AOptionReConnect")->isEnabled());
  QVERIFY(!b.Form->GaugeVisible());
  QVERIFY2(CpuSecondsWhileIdle(1000) < 0.5, "the dead line does not keep the event loop awake");
  QCOMPARE(b.Host.Transcript().size(), 1);
  // Offline now: a step runs on the simulator.
  b.Form->Cpu().PC = 0;
  b.Form->Cpu().Code[0] = 0x04;  // INC A
  b.A("ADebugStep")->trigger();
  QCOMPARE(b.Form->Cpu().PC, uint16_t(1));
#endif
}

// Choosing another port is a new connection: the emulator there is reset,
// initialised and given the loaded program, so it and the views agree.
void LinkCommandsTest::anotherPortConnectsAndDownloadsTheProgram() {
#ifndef ICE51_EXE
  QSKIP("ice51 is not built on this platform");
#else
  test::TIceProcess ice(2);
  QVERIFY(ice.Started());
  TFrameBench b;  // offline
  const QString hex = b.WriteFile(QStringLiteral("prog.hex"), ":03010000740504FF\r\n:00000001FF\r\n");
  b.Form->LoadProgram(hex);
  QVERIFY(!b.Form->Port().IsOpen());
  WhenModal([&] {
    TDlgSelectPort* dialog = b.Form->DlgSelectPort();
    dialog->RGSelectPort->SetItemIndex(1);  // COM2
    dialog->accept();
  });
  b.A("AOptionSelectCommPort")->trigger();
  QVERIFY(b.Form->Port().IsOpen());
  QCOMPARE(int(b.Form->Port().NeedsInit), 0);
  QTRY_VERIFY(ice.Log().contains(QStringLiteral("init monitor")));
  // The program's code is in the emulator: read back from there.
  std::fill(b.Form->Cpu().Code + 0x0100, b.Form->Cpu().Code + 0x0103, uint8_t(0));
  QVERIFY(b.Form->Port().ReadCodeRange(0x0100, 3));
  QCOMPARE(b.Form->Cpu().Code[0x0100], uint8_t(0x74));
  QCOMPARE(b.Form->Cpu().Code[0x0102], uint8_t(0x04));
#endif
}

// Confirming the emulation mode with the port open re-initialises the
// emulator with the data set of the chosen CPU (set B for types 2 to 5).
void LinkCommandsTest::emulationModeWithThePortOpenDownloadsItsSet() {
#ifndef ICE51_EXE
  QSKIP("ice51 is not built on this platform");
#else
  test::TIceProcess ice;
  QVERIFY(ice.Started());
  TFrameBench b(TMainForm::TPortDialog::Accept);
  QTRY_VERIFY(ice.Log().contains(QStringLiteral("init monitor A")));
  WhenModal([&] {
    TDlgEmluatorMode* dialog = b.Form->DlgEmluatorMode();
    dialog->LBEmlutorCPU->setCurrentRow(2);
    dialog->accept();
  });
  b.A("AOptionEmluatorMode")->trigger();
  QCOMPARE(int(b.Form->Option().Emulator.CpuType), 2);
  QCOMPARE(int(b.Form->Port().NeedsInit), 0);
  QTRY_VERIFY(ice.Log().contains(QStringLiteral("init monitor B")));
#endif
}

int main(int argc, char** argv) { return test::RunFrameTest<LinkCommandsTest>(argc, argv); }

#include "LinkCommandsTest.moc"
