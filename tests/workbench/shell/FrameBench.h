#pragma once
// The real workbench frame for the Qt Test programs that drive it: its own
// settings and desktop files in a temporary directory and a scripted host
// that records every message; and the main() of such a program.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "editor/WinSrcFile.h"
#include "platform/AppPaths.h"
#include "platform/QtHost.h"
#include "project/Option.h"
#include "shell/FontFallback.h"
#include "shell/MainForm.h"

namespace wb51::test {

struct TFrameBench {
  QTemporaryDir Dir;
  TQtHost Host;
  std::unique_ptr<TMainForm> Form;
  // The frame's size before it is first shown; invalid: as the settings say.
  QSize FrameSize;

  // defaultViews: start from the default settings (with their open view
  // windows) instead of settings that open no view window.
  explicit TFrameBench(TMainForm::TPortDialog port = TMainForm::TPortDialog::Cancel, bool defaultViews = false,
                       QSize frameSize = {})
      : FrameSize(frameSize) {
    Host.SetScripted(true);
    if (!defaultViews) WriteSettingsWithoutViews();
    Open(port);
  }
  ~TFrameBench() {
    if (Form) {
      // Nothing may ask at the end of a test.
      for (TMdiChild* child : Form->ChildWindows())
        if (auto* editor = qobject_cast<TWinSourceFile*>(child)) editor->SetModified(false);
      Form->close();
      Form.reset();
    }
  }
  TFrameBench(const TFrameBench&) = delete;
  TFrameBench& operator=(const TFrameBench&) = delete;

  QString SettingsFile() const { return Dir.filePath(QStringLiteral("kpx51m.dsk")); }
  void Open(TMainForm::TPortDialog port = TMainForm::TPortDialog::Cancel) {
    TMainForm::TOptions options;
    options.SettingsFile = SettingsFile();
    options.DesktopIniFile = Dir.filePath(QStringLiteral("kpx51n.ini"));
    options.Host = &Host;
    Form = std::make_unique<TMainForm>(options);
    Host.SetGauge(Form->GaugeCompile());
    Form->StartUp(port);
    if (FrameSize.isValid()) Form->resize(FrameSize);
    Form->show();
    // The last run's editors open right after the first show.
    QCoreApplication::processEvents();
    Form->UpdateActions();
  }
  // Closes the workbench as the user does and starts it again.
  void Restart() {
    QVERIFY(Form->close());
    Form.reset();
    Open();
  }
  void WriteSettingsWithoutViews() {
    TOption option(SettingsFile().toStdString());
    option.ApplyWorkingDirectory = false;
    option.ViewOpen.fill(0);
    QVERIFY(option.Save(QDir::currentPath().toStdString()));
  }
  QAction* A(const char* name) const { return Form->Action(QString::fromLatin1(name)); }
  QString WriteFile(const QString& name, const QByteArray& contents) const {
    const QString path = Dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(contents);
    return path;
  }
};

#ifdef ICE51_EXE
// The emulator stand-in on a pseudo-terminal, linked as COMn (n = 1..4) in
// the configuration directory, for as long as the object lives.
class TIceProcess {
 public:
  explicit TIceProcess(int comNumber = 1, const QStringList& extra = {}) : Link(SerialPortLinkPath(comNumber - 1)) {
    Process.start(QStringLiteral(ICE51_EXE), QStringList{QStringLiteral("--link"), Link} + extra);
    if (Process.waitForStarted(5000) && Process.waitForReadyRead(5000))
      Device = QString::fromUtf8(Process.readLine()).trimmed();
  }
  ~TIceProcess() { Kill(); }
  bool Started() const { return Device.startsWith(QStringLiteral("/dev/")); }
  // Everything it logged so far.
  QString Log() {
    Process.waitForReadyRead(50);
    Logged += QString::fromUtf8(Process.readAll());
    return Logged;
  }
  // Ends it as a user would (it removes its link); false when it did not end.
  bool Stop() {
    if (Process.state() == QProcess::NotRunning) return true;
    Process.terminate();
    return Process.waitForFinished(5000);
  }
  // Ends it the hard way, as a crash or a pulled cable would.
  void Kill() {
    if (Process.state() == QProcess::NotRunning) return;
    Process.kill();
    Process.waitForFinished(5000);
  }

  QString Link;
  QString Device;

 private:
  QProcess Process;
  QString Logged;
};
#endif

// Pictures for the documentation: the folder WB51_SCREENSHOTS names when
// the tests run on a real display (Xvfb); empty otherwise.
inline QString ScreenshotFolder() {
  const QString folder = qEnvironmentVariable("WB51_SCREENSHOTS");
  return QGuiApplication::platformName() == QStringLiteral("offscreen") ? QString() : folder;
}

// The whole screen as <folder>/<name>.png (ImageMagick's import), once the
// windows have painted.
inline void TakeScreenshot(const QString& folder, const QString& name) {
  QApplication::processEvents();
  QTest::qWait(300);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}

// Runs a frame test class offscreen with the per-user configuration
// directory (settings, COM1 link) in a temporary directory for the whole run.
template <class TTest>
int RunFrameTest(int argc, char** argv) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitAppIdentity();
  InstallFontFallbacks();
  TTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace wb51::test
