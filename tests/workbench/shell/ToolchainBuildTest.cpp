// The whole round with the bundled tool chain (A51, L51, OH51) in the real
// main window (offscreen), as a user goes through it from a clean
// configuration: open a lab source, break it, build it with 文件编译、连接,
// read the message window, double-click the error to land on its line,
// mend it, build and load with Ctrl+F9 and step; then a project of two
// sources created, its file list and options edited, closed, reopened and
// built and loaded. Skipped when the tool chain was not built.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "FrameBench.h"
#include "editor/SourceEdit.h"
#include "editor/WinCompileLinkMsg.h"
#include "editor/WinSrcFile.h"
#include "mcu/Cpu.h"
#include "objcode/Omf.h"
#include "project/DlgFiles.h"
#include "project/DlgOption.h"
#include "project/DlgProject.h"
#include "project/Option.h"
#include "project/Project.h"
#include "shell/MainForm.h"
#include "shell/MainFormBuild.h"
#include "toolchain/BuildDriver.h"
#include "views/WinDebug.h"
#include "workbench/dialogs/WhileModal.h"

using namespace wb51;
using wb51::test::WhileModal;

namespace {

QString ToolchainDir() {
#ifdef WB51_TOOLCHAIN_DIR
  return QStringLiteral(WB51_TOOLCHAIN_DIR);
#else
  return {};
#endif
}

QString ExampleDir(const char* name) {
  return QStringLiteral(WB51_SOURCE_DIR "/examples/") + QString::fromLatin1(name);
}

QStringList Lines(TWinCompileLinkMsg* window) {
  QStringList lines;
  if (!window) return {QStringLiteral("<no message window>")};
  for (const std::string& line : window->MessageLines()) lines << QString::fromStdString(line);
  return lines;
}

struct TBench : test::TFrameBench {
  QString StartDir = QDir::currentPath();
  TBench() {
    TOption& option = Form->Option();
    option.BinPath = ToolchainDir().toStdString();
    option.IncPath = (ToolchainDir() + QStringLiteral("/inc")).toStdString();
    option.LibPath = (ToolchainDir() + QStringLiteral("/lib")).toStdString();
  }
  ~TBench() { QDir::setCurrent(StartDir); }
  void Trigger(const char* name) const {
    Form->UpdateActions();
    A(name)->trigger();
  }
  QString Copy(const char* example, const char* file, const QString& as = {}) {
    const QString target = Dir.filePath(as.isEmpty() ? QString::fromLatin1(file) : as);
    QFile::remove(target);
    QFile::copy(ExampleDir(example) + QLatin1Char('/') + QString::fromLatin1(file), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
  }
  TWinCompileLinkMsg* Messages() const { return qobject_cast<TWinCompileLinkMsg*>(Form->View(TViewKind::CLMsg)); }
};

}  // namespace

class ToolchainBuildTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    if (ToolchainDir().isEmpty() || !QFileInfo(ToolchainDir() + QStringLiteral("/A51")).isExecutable())
      QSKIP("the bundled tool chain was not built");
  }
  void editBuildFixLoadAndStep();
  void projectOfTwoSources();
};

void ToolchainBuildTest::editBuildFixLoadAndStep() {
  TBench b;
  const QString source = b.Copy("blink", "BLINK.ASM");
  TWinSourceFile* editor = b.Form->OpenSourceFile(source);
  QVERIFY(!editor->IsReadOnly());
  // Break line 17 ("BLINK:  CPL   LED"): a symbol nobody defines.
  editor->GoToLine(16);
  QCOMPARE(editor->Editor()->textCursor().selectedText(),
           QStringLiteral("BLINK:  CPL   LED               ; LED 状态取反"));
  editor->Editor()->textCursor().insertText(QStringLiteral("BLINK:  CPL   NOSUCH"));
  b.Form->UpdateActions();
  QCOMPARE(b.A("ACompileLink")->text(), QStringLiteral("文件编译、连接"));
  b.Host.QueueAnswer(TAnswer::Yes);  // save first
  b.Trigger("ACompileLink");
  QVERIFY(!editor->Modified());
  QStringList lines = Lines(b.Messages());
  QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('\n'))));
  QVERIFY2(lines[0].startsWith(source + QStringLiteral(" :ERROR IN (LINE 17), ")), qPrintable(lines[0]));
  QCOMPARE(lines[1], QStringLiteral("COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)"));
  // The tools' failures follow: the assembler's and those of the linker
  // and converter, which had no object to work on.
  for (int i = 2; i < lines.size(); ++i)
    QVERIFY2(lines[i].startsWith(QStringLiteral("程序运行失败")), qPrintable(lines[i]));
  // The caption counts the one error the summary reports.
  QCOMPARE(b.Messages()->windowTitle(), source + QStringLiteral(" : 编译结果（1 个错误，0 个警告）"));
  QVERIFY(!b.Form->BuildCommands().Driver().BuildOK);

  // The error leads to its line; the user mends it there.
  QListWidget* list = b.Messages()->List();
  list->setCurrentRow(0);
  emit list->itemDoubleClicked(list->item(0));
  QCOMPARE(b.Form->ActiveChild(), editor);
  QTRY_COMPARE(editor->Editor()->textCursor().selectedText(), QStringLiteral("BLINK:  CPL   NOSUCH"));
  editor->Editor()->textCursor().insertText(QStringLiteral("BLINK:  CPL   LED"));

  // Ctrl+F9: save, build, the linker's line, load.
  QApplication::setActiveWindow(b.Form.get());
  b.Form->UpdateActions();
  b.Host.QueueAnswer(TAnswer::Yes);
  b.Host.ClearTranscript();
  QTest::keyClick(editor->Editor(), Qt::Key_F9, Qt::ControlModifier);
  lines = Lines(b.Messages());
  QVERIFY2(lines.size() == 3, qPrintable(lines.join(QLatin1Char('\n'))));
  QCOMPARE(lines[0], QStringLiteral("COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)"));
  QVERIFY2(lines[2].startsWith(QStringLiteral("LINK/LOCATE RUN COMPLETE")), qPrintable(lines[2]));
  QVERIFY(b.Form->BuildCommands().Driver().BuildOK);
  QVERIFY(b.Host.Transcript().contains(QStringLiteral("编译、连接成功")));
  QCOMPARE(b.Form->Cpu().Code[0], uint8_t(0x02));  // LJMP MAIN
  QVERIFY(b.Form->DebugWindow());
  // Debug: into MAIN, then over the first instructions.
  b.Trigger("ADebugStep");
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0030));
  b.Trigger("ADebugStep");
  b.Trigger("ADebugStep");
  QCOMPARE(b.Form->Cpu().IRam[0x30], uint8_t(0));
  QCOMPARE(b.Form->Cpu().PC, uint16_t(0x0036));

  // The linker's line opens the map.
  list = b.Messages()->List();
  list->setCurrentRow(2);
  emit list->itemDoubleClicked(list->item(2));
  auto* map = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
  QVERIFY(map && map->FileName().endsWith(QStringLiteral(".M51"), Qt::CaseInsensitive));
}

void ToolchainBuildTest::projectOfTwoSources() {
  TBench b;
  const QString main = b.Copy("lights", "MAIN.ASM");
  const QString delay = b.Copy("lights", "DELAY.ASM");
  const QString prj = b.Dir.filePath(QStringLiteral("RUN.PRJ"));
  TBuildCommands& builds = b.Form->BuildCommands();
  builds.ChooseProjectFile = [&](bool) { return prj; };
  builds.DlgProject->ChooseFiles = [&](const QString&) { return QStringList({main, delay}); };
  WhileModal(*builds.DlgProject, [&] {
    builds.DlgProject->BtnAdd->click();
    builds.DlgProject->BtnOK->click();
  });
  b.Trigger("AProjectNew");
  QVERIFY(b.Form->Project().Files == (std::vector<std::string>{main.toStdString(), delay.toStdString()}));

  // The file list opens a source; the options take a linker text.
  WhileModal(*builds.DlgFiles, [&] {
    builds.DlgFiles->LBFiles->setCurrentRow(1);
    emit builds.DlgFiles->LBFiles->itemDoubleClicked(builds.DlgFiles->LBFiles->item(1));
  });
  b.Trigger("AProjectFileList");
  QCOMPARE(qobject_cast<TWinSourceFile*>(b.Form->ActiveChild())->FileName(), delay);
  WhileModal(*builds.DlgOption, [&] {
    QCOMPARE(builds.DlgOption->ELinkOther->text(), QStringLiteral("ramsize(256)"));
    builds.DlgOption->ELinkOther->setText(QStringLiteral("ramsize(128)"));
    builds.DlgOption->BtnOK->click();
  });
  b.Trigger("ACompileOption");
  QCOMPARE(b.Form->Option().LinkOther, std::string("ramsize(128)"));

  // Closed and opened again.
  b.Trigger("AProjectClose");
  QVERIFY(!b.Form->Project().IsOpen());
  b.Trigger("AProjectOpen");
  QVERIFY(b.Form->Project().IsOpen());
  QCOMPARE(b.Form->Project().Files.size(), size_t(2));
  b.Form->UpdateActions();
  QCOMPARE(b.A("ACompileLinkLoad")->text(), QStringLiteral("项目编译、连接、装载"));

  // Built and loaded as one program.
  b.Host.ClearTranscript();
  b.Trigger("ACompileLinkLoad");
  const QStringList lines = Lines(b.Messages());
  QVERIFY2(lines.size() == 3 && lines[2].startsWith(QStringLiteral("LINK/LOCATE RUN COMPLETE")),
           qPrintable(lines.join(QLatin1Char('\n'))));
  QCOMPARE(b.Messages()->Caption(), prj + QStringLiteral(" : 编译结果"));
  QVERIFY(b.Host.Transcript().contains(QStringLiteral("编译、连接成功")));
  QCOMPARE(b.Form->Omf().Modules.size(), size_t(2));
}

int main(int argc, char** argv) { return wb51::test::RunFrameTest<ToolchainBuildTest>(argc, argv); }

#include "ToolchainBuildTest.moc"
