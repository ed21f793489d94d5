// The Qt host: scripted answers for tests, the real message boxes with the
// right buttons, number input and the gauge; the per-user file locations.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include "platform/AppPaths.h"
#include "platform/QtHost.h"

using namespace wb51;

namespace {

// Answers the next modal message box with `button`, recording its buttons
// and text.
struct TBoxAnswer {
  // Filled from the box while it is still the active modal widget, before the answer closes it, so
  // the test can check what the host showed after the call returns.
  QMessageBox::StandardButtons Buttons;
  QString Text;
  Qt::TextFormat Format = Qt::AutoText;
  bool Seen = false;
};

// Call this before the host call that opens the box. The zero-interval timer runs only once that
// call's modal loop processes events, and it keeps firing until a QMessageBox is active. `seen` is
// captured by reference and must outlive the answer.
void AnswerNextBox(TBoxAnswer& seen, QMessageBox::StandardButton button) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.Buttons = box->standardButtons();
    seen.Text = box->text();
    seen.Format = box->textFormat();
    seen.Seen = true;
    timer->stop();
    timer->deleteLater();
    // Escape is sent as a key press rather than a button click; the cases table expects the host
    // to turn it into Cancel.
    if (button == QMessageBox::Escape)
      QTest::keyClick(box, Qt::Key_Escape);
    else
      box->button(button)->click();
  });
  timer->start();
}

}  // namespace

class QtHostTest : public QObject {
  Q_OBJECT
 private slots:
  void scriptedAnswersFromQueues();
  void scriptedDefaultsWhenQueueEmpty();
  void queuedAnswerReplacesBoxOutsideScriptedMode();
  void realBoxesHaveTheirButtons();
  void numberInputCallback();
  void gauge();
  void appPaths();
};

void QtHostTest::scriptedAnswersFromQueues() {
  TQtHost host;
  host.SetScripted(true);
  host.QueueAnswer(TAnswer::Yes);
  host.QueueAnswer(TAnswer::No);
  host.QueueAnswer(TAnswer::Cancel);
  host.QueueAnswer(TAnswer::Yes);
  host.QueueAnswer(TAnswer::No);
  // Numbers come from their own queue, separate from the yes/no answers; a queued nullopt is
  // returned as no number.
  host.QueueNumber(0x1234);
  host.QueueNumber(std::nullopt);
  // ShowMessage draws nothing from the answer queue but still appears first in the transcript
  // below.
  host.ShowMessage("不能打开文件：/tmp/x");
  QCOMPARE(host.AskYesNoCancel("q1"), TAnswer::Yes);
  QCOMPARE(host.AskYesNoCancel("q2"), TAnswer::No);
  QCOMPARE(host.AskYesNoCancel("q3"), TAnswer::Cancel);
  // AskYesNo shares its queue with AskYesNoCancel: the fourth and fifth answers, Yes and No, give
  // true and false.
  QVERIFY(host.AskYesNo("q4"));
  QVERIFY(!host.AskYesNo("q5"));
  QCOMPARE(host.AskNumber("n1", 0), std::optional<uint32_t>(0x1234));
  QCOMPARE(host.AskNumber("n2", 7), std::optional<uint32_t>());
  QCOMPARE(host.PendingAnswers(), size_t(0));
  // Each caption is recorded in call order, whether it was a message, a question or a number
  // request.
  QCOMPARE(host.Transcript(),
           QStringList({QStringLiteral("不能打开文件：/tmp/x"), "q1", "q2", "q3", "q4", "q5", "n1", "n2"}));
}

void QtHostTest::scriptedDefaultsWhenQueueEmpty() {
  TQtHost host;
  host.SetScripted(true);
  // With empty queues the scripted host gives the refusing answer: false, Cancel, and no number
  // rather than the initial 5. No dialog is created.
  QVERIFY(!host.AskYesNo("a"));
  QCOMPARE(host.AskYesNoCancel("b"), TAnswer::Cancel);
  QCOMPARE(host.AskNumber("c", 5), std::optional<uint32_t>());
  QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void QtHostTest::queuedAnswerReplacesBoxOutsideScriptedMode() {
  TQtHost host;
  // SetScripted is never called, yet the queued answer is used and no box is shown; otherwise the
  // test would block in a modal loop.
  host.QueueAnswer(TAnswer::No);
  QCOMPARE(host.AskYesNoCancel("x"), TAnswer::No);
  host.QueueNumber(3);
  QCOMPARE(host.AskNumber("y", 0), std::optional<uint32_t>(3));
}

void QtHostTest::realBoxesHaveTheirButtons() {
  TQtHost host;
  TBoxAnswer seen;

  AnswerNextBox(seen, QMessageBox::Ok);
  host.ShowMessage("不能打开文件：<b>x</b>.asm");
  QVERIFY(seen.Seen);
  QCOMPARE(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // File names are shown as they are, never read as markup.
  QCOMPARE(seen.Text, QStringLiteral("不能打开文件：<b>x</b>.asm"));
  // Plain text format is what keeps the angle brackets of the name literal.
  QCOMPARE(seen.Format, Qt::PlainText);

  // Resetting clears Seen, so the next check cannot pass on the previous box.
  seen = {};
  AnswerNextBox(seen, QMessageBox::No);
  QVERIFY(!host.AskYesNo("yn"));
  QCOMPARE(seen.Buttons, QMessageBox::Yes | QMessageBox::No);
  seen = {};
  AnswerNextBox(seen, QMessageBox::Yes);
  QVERIFY(host.AskYesNo("yn"));

  const struct {
    QMessageBox::StandardButton Press;
    TAnswer Answer;
  } cases[] = {{QMessageBox::Yes, TAnswer::Yes},
               {QMessageBox::No, TAnswer::No},
               {QMessageBox::Cancel, TAnswer::Cancel},
               {QMessageBox::Escape, TAnswer::Cancel}};
  for (const auto& c : cases) {
    seen = {};
    AnswerNextBox(seen, c.Press);
    QCOMPARE(host.AskYesNoCancel("ync"), c.Answer);
    QCOMPARE(seen.Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  }
}

void QtHostTest::numberInputCallback() {
  TQtHost host;
  std::string askedCaption;
  uint32_t askedInitial = 0;
  host.SetNumberInput([&](const std::string& caption, uint32_t initial) -> std::optional<uint32_t> {
    askedCaption = caption;
    askedInitial = initial;
    return initial + 1;
  });
  QCOMPARE(host.AskNumber("地址", 0x41), std::optional<uint32_t>(0x42));
  QCOMPARE(askedCaption, std::string("地址"));
  QCOMPARE(askedInitial, 0x41u);
}

void QtHostTest::gauge() {
  TQtHost host;
  host.GaugeSetMax(10);  // no gauge yet: nothing happens
  host.GaugeSetPos(3);
  auto* bar = new QProgressBar;
  host.SetGauge(bar);
  host.GaugeSetMax(200);
  host.GaugeSetPos(150);
  QCOMPARE(bar->maximum(), 200);
  QCOMPARE(bar->value(), 150);
  // The last call runs after the bar is destroyed, checking that the host stops using a bar that
  // no longer exists.
  delete bar;  // the window went away first
  host.GaugeSetPos(5);
}

void QtHostTest::appPaths() {
  // Test mode points QStandardPaths at test-only locations, so the directory AppConfigDir creates
  // is not the user's real one.
  QStandardPaths::setTestModeEnabled(true);
  InitAppIdentity();
  const QString dir = AppConfigDir();
  QVERIFY(!dir.isEmpty());
  QVERIFY(QDir(dir).exists());
  QVERIFY2(dir.endsWith(QStringLiteral("Workbench51/workbench51")), qPrintable(dir));
#ifndef Q_OS_WIN
  QCOMPARE(SettingsFilePath("/start"), QDir(dir).filePath("kpx51m.dsk"));
  QCOMPARE(DesktopIniPath("/start"), QDir(dir).filePath("kpx51n.ini"));
  // Port indexes start at zero: 0 gives COM1 and 3 gives COM4.
  QCOMPARE(SerialPortLinkPath(0), QDir(dir).filePath("COM1"));
  QCOMPARE(SerialPortLinkPath(3), QDir(dir).filePath("COM4"));
#endif
  // Only indexes 0 to 3 have a link path; 4 and -1 give an empty string on every platform, Windows
  // included.
  QCOMPARE(SerialPortLinkPath(4), QString());
  QCOMPARE(SerialPortLinkPath(-1), QString());
}

QTEST_MAIN(QtHostTest)
#include "QtHostTest.moc"
