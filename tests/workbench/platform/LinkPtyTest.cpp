// The emulator link end to end: TPort on the QSerialPort device, talking to
// the ice51 stand-in over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <ctime>
#include <memory>

#include "LinkFakes.h"
#include "link/Port.h"
#include "link/Protocol.h"
#include "mcu/Cpu.h"
#include "platform/AppPaths.h"
#include "platform/QtSerialDevice.h"

namespace wb51 {
namespace {

// The stand-in as a child process; its stdout is the device path followed
// by one line per event.
class TIce {
 public:
  explicit TIce(const QStringList& args = {}) {
    proc_.setProgram(QStringLiteral(ICE51_EXE));
    proc_.setArguments(args);
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start();
    if (!proc_.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    while (!proc_.canReadLine() && t.elapsed() < 5000) proc_.waitForReadyRead(100);
    device_ = QString::fromUtf8(proc_.readLine()).trimmed();
  }
  ~TIce() { Kill(); }
  // Ends the stand-in the hard way, as a crash or a pulled cable would.
  void Kill() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.kill();
    proc_.waitForFinished(3000);
  }
  QString Device() const { return device_; }
  // Every event line so far.
  QStringList Events() {
    proc_.waitForReadyRead(50);
    while (proc_.canReadLine()) events_ << QString::fromUtf8(proc_.readLine()).trimmed();
    return events_;
  }
  bool Saw(const QString& text) { return Events().contains(text); }
  bool SawError() {
    for (const QString& e : Events())
      if (e.startsWith(QStringLiteral("error"))) return true;
    return false;
  }

 private:
  QProcess proc_;
  QString device_;
  QStringList events_;
};

// The scripted host of the link tests, letting Qt deliver its events on
// every pump as the workbench's own host does.
class TTestHost : public test::TFakeHost {
 public:
  void ProcessMessages() override {
    QCoreApplication::processEvents();
    TFakeHost::ProcessMessages();
  }
};

// A link opened on a fresh stand-in through the COM1 entry of the
// configuration directory.
class LinkPty : public ::testing::Test {
 protected:
  void Start(const QStringList& extra = {}) {
    QFile::remove(SerialPortLinkPath(0));
    ice = std::make_unique<TIce>(QStringList{QStringLiteral("--link"), SerialPortLinkPath(0)} + extra);
    ASSERT_FALSE(ice->Device().isEmpty()) << "ice51 did not start";
    cpu.LoadDefaultRegisters();
    settings.PortChoice = 0;
    port = std::make_unique<TPort>(cpu, host, dev, settings);
    ASSERT_TRUE(port->OpenPort()) << dev.LastError().toStdString();
  }
  void TearDown() override {
    port.reset();
    ice.reset();
  }
  void LoadCode(uint16_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), cpu.Code + at);
    ASSERT_TRUE(port->WriteCodeRange(at, static_cast<uint16_t>(bytes.size())));
  }

  TCPU cpu;
  TTestHost host;
  TQtSerialDevice dev;
  TEmulatorSettings settings;
  std::unique_ptr<TIce> ice;
  std::unique_ptr<TPort> port;
};

TEST_F(LinkPty, PortNamesMapToDevices) {
  QFile::remove(SerialPortLinkPath(2));
  EXPECT_EQ(TQtSerialDevice::DevicePath("COM3"), QStringLiteral("/dev/ttyS2"));
  EXPECT_TRUE(TQtSerialDevice::DevicePath("").isEmpty());
  Start();
  EXPECT_EQ(TQtSerialDevice::DevicePath("COM1"), ice->Device());
  // Reconnecting reopens the same device.
  port->ClosePort();
  ASSERT_TRUE(port->OpenPort()) << dev.LastError().toStdString();
  EXPECT_TRUE(port->ReadSfr(sfr::P1));
  EXPECT_EQ(cpu.Sfr(sfr::P1), 0xFF);

  settings.PortChoice = 4;  // a parallel entry
  EXPECT_FALSE(port->OpenPort());
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "不能打开通讯端口：");
}

TEST_F(LinkPty, ResetStepRunAndReadBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  settings.CpuType = 1;
  settings.Ram = 1;
  settings.Rom = 1;
  port->ResetTarget();
  EXPECT_EQ(port->NeedsInit, 0);
  EXPECT_TRUE(ice->Saw("init ping"));
  EXPECT_TRUE(ice->Saw("init first block A"));
  EXPECT_TRUE(ice->Saw("init monitor A"));
  EXPECT_TRUE(ice->Saw("init set A variant 3"));
  EXPECT_TRUE(ice->Saw("reset"));
  EXPECT_EQ(cpu.Sfr(sfr::P2), 0xFF) << "P2 read after the reset";

  // 0100: MOV A,#12H; INC A; MOV 40H,A; MOVX @DPTR,A; SJMP $
  ASSERT_NO_FATAL_FAILURE(LoadCode(0x0100, {0x74, 0x12, 0x04, 0xF5, 0x40, 0xF0, 0x80, 0xFE}));
  std::fill(cpu.Code + 0x100, cpu.Code + 0x108, 0);
  ASSERT_TRUE(port->ReadCodeRange(0x0100, 8));
  EXPECT_EQ(cpu.Code[0x100], 0x74);
  EXPECT_EQ(cpu.Code[0x107], 0xFE);

  cpu.PC = 0x0100;
  cpu.SetDPTR(0x2000);
  port->StepTarget();
  ASSERT_TRUE(port->ReadState());
  EXPECT_EQ(cpu.PC, 0x0102);
  EXPECT_EQ(cpu.Sfr(sfr::ACC), 0x12);
  EXPECT_EQ(cpu.GetDPTR(), 0x2000) << "registers travel in the resume block";

  TLongIntList bp;
  bp.Add(0x0106);
  ASSERT_TRUE(port->SetBreakpoints(&bp));
  port->RunTarget();
  EXPECT_FALSE(cpu.Running);
  ASSERT_TRUE(port->ReadState());
  EXPECT_EQ(cpu.PC, 0x0106);
  EXPECT_EQ(cpu.Sfr(sfr::ACC), 0x13);
  ASSERT_TRUE(port->ReadIRamRange(0x40, 1));
  EXPECT_EQ(cpu.IRam[0x40], 0x13);
  ASSERT_TRUE(port->ReadXDataRange(0x2000, 1));
  EXPECT_EQ(cpu.XData[0x2000], 0x13);
  for (int i = 0; i < 300; ++i) cpu.XData[0x3000 + i] = static_cast<uint8_t>(i * 3);
  ASSERT_TRUE(port->WriteXDataRange(0x3000, 300));
  std::fill(cpu.XData + 0x3000, cpu.XData + 0x3000 + 300, 0);
  ASSERT_TRUE(port->ReadXDataRange(0x3000, 300));
  EXPECT_EQ(cpu.XData[0x3000 + 299], static_cast<uint8_t>(299 * 3));

  // Internal RAM and SFR transfers.
  cpu.IRam[0x50] = 0x77;
  ASSERT_TRUE(port->WriteIRamRange(0x50, 1));
  cpu.IRam[0x50] = 0;
  ASSERT_TRUE(port->ReadIRamRange(0x50, 1));
  EXPECT_EQ(cpu.IRam[0x50], 0x77);
  cpu.Sfr(sfr::P1) = 0x3C;
  ASSERT_TRUE(port->WriteSfr(sfr::P1));
  cpu.Sfr(sfr::P1) = 0;
  ASSERT_TRUE(port->ReadSfr(sfr::P1));
  EXPECT_EQ(cpu.Sfr(sfr::P1), 0x3C);
  EXPECT_TRUE(host.Questions.empty());
  EXPECT_FALSE(ice->SawError()) << ice->Events().join('\n').toStdString();
}

TEST_F(LinkPty, StopEndsARunningTarget) {
  ASSERT_NO_FATAL_FAILURE(Start());
  settings.CpuType = 3;  // set B, resume variant B
  port->ResetTarget();
  EXPECT_TRUE(ice->Saw("init set B"));
  ASSERT_NO_FATAL_FAILURE(LoadCode(0x0000, {0x04, 0x80, 0xFD}));  // INC A; SJMP 0000
  QElapsedTimer t;
  host.OnPump = [&] {
    if (t.elapsed() > 150) port->StopTarget();
  };
  t.start();
  port->RunTarget();
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_FALSE(cpu.Running);
  ASSERT_TRUE(port->ReadState());
  EXPECT_LE(cpu.PC, 1);
  EXPECT_TRUE(ice->Saw("resume B pc 0000"));
  bool broke = false;
  for (const QString& e : ice->Events()) broke |= e.startsWith(QStringLiteral("stop ")) && e.endsWith("break");
  EXPECT_TRUE(broke);
  EXPECT_FALSE(ice->SawError()) << ice->Events().join('\n').toStdString();
}

TEST_F(LinkPty, PendingCallInTheStopRecord) {
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--call-vector"), QStringLiteral("0B")}));
  port->NeedsInit = 0;
  port->ResetTarget();
  ASSERT_NO_FATAL_FAILURE(LoadCode(0x0200, {0x00, 0x00}));
  cpu.PC = 0x0200;
  cpu.Sfr(sfr::SP) = 0x30;
  port->StepTarget();
  ASSERT_TRUE(port->ReadState());
  EXPECT_EQ(cpu.PC, 0x000B);
  EXPECT_EQ(cpu.Sfr(sfr::SP), 0x32);
  // The pushed return address reached the emulator's internal RAM.
  cpu.IRam[0x31] = cpu.IRam[0x32] = 0;
  ASSERT_TRUE(port->ReadIRamRange(0x31, 2));
  EXPECT_EQ(cpu.IRam[0x31], 0x01);
  EXPECT_EQ(cpu.IRam[0x32], 0x02);
}

// Faults over the real tty: a short or dropped reply is hidden by a good
// ping; a bad ping or a silent emulator asks the not-connected question.
TEST_F(LinkPty, ShortAndDroppedRepliesResynchronise) {
  for (const char* option : {"--short-reply", "--drop-reply"}) {
    SCOPED_TRACE(option);
    ASSERT_NO_FATAL_FAILURE(Start({QString::fromLatin1(option), QStringLiteral("1")}));
    std::fill(cpu.Code, cpu.Code + 16, 0xEE);
    EXPECT_TRUE(port->ReadCodeRange(0x0000, 16));
    EXPECT_EQ(cpu.Code[0], 0xEE) << "the data did not arrive";
    EXPECT_TRUE(port->IsOpen());
    EXPECT_TRUE(host.Questions.empty());
    // The link is in step again.
    cpu.Sfr(sfr::P1) = 0;
    EXPECT_TRUE(port->ReadSfr(sfr::P1));
    EXPECT_EQ(cpu.Sfr(sfr::P1), 0xFF);
    TearDown();
  }
}

// A frame the host abandoned half-way does not leave the stand-in stuck.
TEST_F(LinkPty, IncompleteFrameIsDropped) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const uint8_t header[] = {0x00, 0x00, 0x10, 0x00};  // announces 4096 bytes, sends none
  port->SendCommand(proto::CmdWriteCode, header, sizeof header);
  QThread::msleep(700);
  cpu.Sfr(sfr::P1) = 0;
  EXPECT_TRUE(port->ReadSfr(sfr::P1));
  EXPECT_EQ(cpu.Sfr(sfr::P1), 0xFF);
  EXPECT_TRUE(host.Questions.empty());
  EXPECT_TRUE(ice->SawError()) << "the stand-in reports the dropped frame";
}

TEST_F(LinkPty, BadPingAnsweredNoClosesThePort) {
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--short-reply"), QStringLiteral("1"), QStringLiteral("--bad-ping")}));
  host.YesNoAnswer = false;
  cpu.CodeCacheMap.Entries[0] = 1;
  EXPECT_FALSE(port->ReadSfr(sfr::P1));
  ASSERT_EQ(host.Questions.size(), 1u);
  EXPECT_EQ(host.Questions[0], TPort::NotConnectedText);
  EXPECT_EQ(cpu.CodeCacheMap.Entries[0], 0);
  EXPECT_FALSE(port->IsOpen());
  // Offline from now on: stepping uses the simulator.
  cpu.Code[0] = 0x04;
  cpu.PC = 0;
  port->StepTarget();
  EXPECT_EQ(cpu.PC, 1);
}

TEST_F(LinkPty, SilentEmulatorAnsweredYesKeepsThePort) {
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--silent-after"), QStringLiteral("1")}));
  EXPECT_TRUE(port->ReadSfr(sfr::P1));
  host.YesNoAnswer = true;
  EXPECT_FALSE(port->ReadSfr(sfr::P1));
  EXPECT_EQ(host.Questions.size(), 1u);
  EXPECT_TRUE(port->IsOpen());
}

// The first byte of a reply may take the whole read time-out (10 ms per
// byte plus 1000 ms), not only 1000 ms: a 60-byte stop record starting after
// 1.2 s still arrives.
TEST_F(LinkPty, LateFirstByteStillArrives) {
  ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--delay-reply"), QStringLiteral("2"), QStringLiteral("1200")}));
  cpu.Code[0x0100] = 0x5A;
  ASSERT_TRUE(port->WriteCodeRange(0x0100, 1));  // reply 1
  std::fill(cpu.Code, cpu.Code + 0x200, 0xEE);
  EXPECT_TRUE(port->ReadCodeRange(0x0100, 60));  // reply 2: 60 bytes, 1.2 s late
  EXPECT_EQ(cpu.Code[0x0100], 0x5A) << "the data arrived";
  EXPECT_TRUE(host.Questions.empty());
  EXPECT_TRUE(ice->Saw("fault: delayed reply 2"));
}

// Processor time this process spends while its event loop runs for ms.
double CpuSecondsWhileIdle(int ms) {
  const std::clock_t before = std::clock();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return double(std::clock() - before) / CLOCKS_PER_SEC;
}

// An emulator that goes away (its process killed: the pseudo-terminal hangs
// up) is a lost link: a run ends at once, the user is asked once, the port
// closes and the event loop sleeps again.
TEST_F(LinkPty, EmulatorGoneDuringARunOrWhileIdle) {
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "during a run" : "while idle");
    ASSERT_NO_FATAL_FAILURE(Start());
    port->ResetTarget();
    LoadCode(0x0000, {0x80, 0xFE});  // SJMP $
    host.YesNoAnswer = false;
    host.Questions.clear();
    std::vector<bool> dropped;
    port->LinkDropped = [&](bool again) { dropped.push_back(again); };
    if (running) {
      int pumps = 0;
      host.OnPump = [&] {
        if (++pumps == 20) ice->Kill();
      };
      QElapsedTimer t;
      t.start();
      port->RunTarget();
      host.OnPump = nullptr;
      EXPECT_LT(t.elapsed(), 5000) << "the run ended when the line went";
    } else {
      ice->Kill();
      QElapsedTimer t;
      t.start();
      while (host.Questions.empty() && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(host.Questions, std::vector<std::string>{TPort::NotConnectedText});
    EXPECT_EQ(dropped, std::vector<bool>{false});
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(cpu.Running);
    EXPECT_LT(CpuSecondsWhileIdle(1000), 0.5) << "the dead line does not keep the event loop awake";
    EXPECT_EQ(host.Questions.size(), 1u);
    TearDown();
  }
}

}  // namespace
}  // namespace wb51

int main(int argc, char** argv) {
  // A private configuration directory, so the COMn entries the tests create
  // never touch the user's own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QCoreApplication app(argc, argv);
  wb51::InitAppIdentity();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
