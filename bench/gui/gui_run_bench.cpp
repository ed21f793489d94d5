// Offline run speed in the workbench against the command line: the same
// program of about 50 million instructions is run once by `wb51 run` (a
// child process) and twice by the Run command of the real main window
// (offscreen, port closed, stopping at a breakpoint): without views, and
// with both memory windows (program memory, internal RAM), the register
// and the variable window open. Then automatic stepping with those views
// open: steps per second and the table cells each memory window paints per
// step (a refresh repaints only cells whose change state moved). Prints
// the figures and, as the last line, "ratio R" = GUI speed with the views
// open / command-line speed.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "mcu/Cpu.h"
#include "objcode/Omf.h"
#include "platform/QtHost.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "views/WinMemory.h"
#include "views/WinVariable.h"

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

// 0000 INC 30H / MOV A,30H / JNZ 0008 / INC 31H / 0008 SJMP 0000: a 16-bit
// counter in 31H:30H, four steps per count and one more when 30H wraps.
const char* const CounterHex =
    ":0A0000000530E5307002053180F68E\r\n"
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
  auto runToDone = [&]() -> qint64 {
    form->Cpu().PC = 0;
    timer.restart();
    form->Action(QStringLiteral("ADebugRun"))->trigger();
    const qint64 ns = timer.nsecsElapsed();
    if (form->Cpu().PC != DoneAddress) {
      std::fprintf(stderr, "the workbench run stopped at %.4X\n", form->Cpu().PC);
      return -1;
    }
    return ns;
  };
  const qint64 bareNs = runToDone();
  if (bareNs < 0) return 1;

  // Automatic stepping for about two seconds; the steps taken are read from
  // the counter program's 16-bit count.
  const QString counterPath = dir.filePath(QStringLiteral("counter.hex"));
  {
    QFile f(counterPath);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(CounterHex);
  }
  auto autoStep = [&](qint64& ns) -> uint64_t {
    form->LoadProgram(counterPath);
    app.processEvents();
    QTimer::singleShot(2000, form.get(), [&] { form->Action(QStringLiteral("ADebugStop"))->trigger(); });
    timer.restart();
    form->Action(QStringLiteral("ADebugAutoStep"))->trigger();
    ns = timer.nsecsElapsed();
    app.processEvents();
    return 4 * (form->Cpu().IRam[0x31] * 256u + form->Cpu().IRam[0x30]) + form->Cpu().IRam[0x31];
  };
  qint64 bareStepNs = 0;
  const uint64_t bareSteps = autoStep(bareStepNs);
  form->LoadProgram(hexPath);
  form->BreakpointTable().Add(DoneAddress);

  // The data views: program memory, internal RAM, registers, variables.
  if (form->Cpu().RegisterDefs.empty()) {
    form->Cpu().LoadDefaultRegisters();
    form->PreviousState().LoadDefaultRegisters();
  }
  form->AskText = [](const QString&, const QString&, const QString&) -> std::optional<QString> {
    return QStringLiteral("count");
  };
  for (const char* view : {"AViewMemory1", "AViewMemory2", "AViewRegist"})
    form->Action(QString::fromLatin1(view))->trigger();
  form->Action(QStringLiteral("ADebugAddValue"))->trigger();
  auto* rom = qobject_cast<TWinMemory*>(form->View(TViewKind::Memory1));
  auto* ram = qobject_cast<TWinMemory*>(form->View(TViewKind::Memory2));
  ram->SetSpace(2);
  ram->SetStartAddress(0);
  app.processEvents();
  const qint64 guiNs = runToDone();
  if (guiNs < 0) return 1;

  // Automatic stepping with the views open.
  for (const char* view : {"AViewMemory1", "AViewMemory2", "AViewRegist", "AViewVariable"})
    form->Action(QString::fromLatin1(view))->trigger();
  rom->SetStartAddress(0);
  ram->SetStartAddress(0x30);
  app.processEvents();
  const long romBefore = rom->CellsPainted(), ramBefore = ram->CellsPainted();
  qint64 stepNs = 0;
  const uint64_t steps = autoStep(stepNs);
  const int cells = 16 * (ram->ViewModel().RowCount() - 1);
  const double romPerStep = static_cast<double>(rom->CellsPainted() - romBefore) / static_cast<double>(steps);
  const double ramPerStep = static_cast<double>(ram->CellsPainted() - ramBefore) / static_cast<double>(steps);
  form->close();
  form.reset();

  const double cli = Speed(Instructions, cliNs);
  const double bare = Speed(Instructions, bareNs);
  const double gui = Speed(Instructions, guiNs);
  std::printf("instructions %llu\n", static_cast<unsigned long long>(Instructions));
  std::printf("wb51 run: %.3f s, %.1f M instructions/s\n", static_cast<double>(cliNs) / 1e9, cli);
  std::printf("workbench run, no views: %.3f s, %.1f M instructions/s (ratio %.2f)\n",
              static_cast<double>(bareNs) / 1e9, bare, bare / cli);
  std::printf("workbench run, memory x2, register and variable windows open: %.3f s, %.1f M instructions/s\n",
              static_cast<double>(guiNs) / 1e9, gui);
  std::printf("auto step, no views: %llu steps in %.2f s, %.0f steps/s\n", static_cast<unsigned long long>(bareSteps),
              static_cast<double>(bareStepNs) / 1e9,
              static_cast<double>(bareSteps) / (static_cast<double>(bareStepNs) / 1e9));
  std::printf("auto step with those views: %llu steps in %.2f s, %.0f steps/s\n",
              static_cast<unsigned long long>(steps), static_cast<double>(stepNs) / 1e9,
              static_cast<double>(steps) / (static_cast<double>(stepNs) / 1e9));
  std::printf("cells painted per step: program memory %.2f, internal RAM %.2f (of %d byte cells shown)\n", romPerStep,
              ramPerStep, cells);
  std::printf("ratio %.2f\n", gui / cli);
  return 0;
}
