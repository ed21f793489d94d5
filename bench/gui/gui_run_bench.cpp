// Offline run speed in the workbench against the command line: the same
// program of about 50 million instructions is run once by `wb51 run` (a
// child process) and once by the Run command of the real main window
// (offscreen, port closed, stopping at a breakpoint). Prints both speeds
// and, as the last line, "ratio R" = GUI speed / command-line speed.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "mcu/Cpu.h"
#include "platform/QtHost.h"
#include "project/Option.h"
#include "shell/MainForm.h"

using namespace wb51;

namespace {

// 0000 MOV R3,#3 / MOV R2,#0 / MOV R1,#0 / MOV R0,#0 / DJNZ R0,$ / DJNZ R1,0006
// / DJNZ R2,0004 / DJNZ R3,0002 / 0010 SJMP $
// Four nested loops: 1 + 3 * (1 + 256 * (1 + 256 * 258 + 1) + 1) instructions
// reach 0010H.
constexpr uint16_t DoneAddress = 0x0010;
constexpr uint64_t Instructions = 1 + 3ull * (1 + 256ull * (1 + 256ull * 258 + 1) + 1);
const char* const ProgramHex =
    ":120000007B037A0079007800D8FED9FADAF6DBF280FE41\r\n"
    ":00000001FF\r\n";

double Speed(uint64_t instructions, qint64 nanoseconds) {
  return static_cast<double>(instructions) / (static_cast<double>(nanoseconds) / 1e9) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString hexPath = dir.filePath(QStringLiteral("loops.hex"));
  {
    QFile f(hexPath);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(ProgramHex);
  }

  // Command line.
  QProcess wb51;
  QElapsedTimer timer;
  timer.start();
  wb51.start(QStringLiteral(WB51_EXE),
             {QStringLiteral("run"), hexPath, QStringLiteral("--until"), QStringLiteral("0010"),
              QStringLiteral("--steps"), QString::number(Instructions * 2)});
  if (!wb51.waitForFinished(600000) || wb51.exitCode() != 0) {
    std::fprintf(stderr, "wb51 run failed: %s\n", wb51.readAllStandardError().constData());
    return 1;
  }
  const qint64 cliNs = timer.nsecsElapsed();
  const QByteArray out = wb51.readAllStandardOutput();
  const qsizetype at = out.indexOf("STEPS ");
  const uint64_t cliSteps = at >= 0 ? out.mid(at + 6).trimmed().toULongLong() : 0;
  if (!out.startsWith("PC 0010") || cliSteps != Instructions) {
    std::fprintf(stderr, "unexpected wb51 result (%llu steps):\n%s\n", static_cast<unsigned long long>(cliSteps),
                 out.left(200).constData());
    return 1;
  }

  // The workbench, offline.
  TQtHost host;
  host.SetScripted(true);
  {
    TOption option(dir.filePath(QStringLiteral("kpx51m.dsk")).toStdString());
    option.ApplyWorkingDirectory = false;
    option.ViewOpen.fill(0);
    option.Save(dir.path().toStdString());
  }
  TMainForm::TOptions options;
  options.SettingsFile = dir.filePath(QStringLiteral("kpx51m.dsk"));
  options.DesktopIniFile = dir.filePath(QStringLiteral("kpx51n.ini"));
  options.Host = &host;
  auto form = std::make_unique<TMainForm>(options);
  form->StartUp(TMainForm::TPortDialog::Cancel);
  form->show();
  form->LoadProgram(hexPath);
  app.processEvents();
  form->BreakpointTable().Add(DoneAddress);
  form->Cpu().PC = 0;
  timer.restart();
  form->Action(QStringLiteral("ADebugRun"))->trigger();
  const qint64 guiNs = timer.nsecsElapsed();
  if (form->Cpu().PC != DoneAddress) {
    std::fprintf(stderr, "the workbench run stopped at %.4X\n", form->Cpu().PC);
    return 1;
  }
  form->close();
  form.reset();

  const double cli = Speed(Instructions, cliNs);
  const double gui = Speed(Instructions, guiNs);
  std::printf("instructions %llu\n", static_cast<unsigned long long>(Instructions));
  std::printf("wb51 run: %.3f s, %.1f M instructions/s\n", static_cast<double>(cliNs) / 1e9, cli);
  std::printf("workbench run: %.3f s, %.1f M instructions/s\n", static_cast<double>(guiNs) / 1e9, gui);
  std::printf("ratio %.2f\n", gui / cli);
  return 0;
}
