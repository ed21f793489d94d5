// The project, build and option commands in the real main window
// (offscreen), with fake tools: shell scripts standing in for the
// assembler, compiler, linker and converter that copy canned listings,
// maps and programs. Single-file and project builds with their messages,
// the double click on a message, build and load, the captions and enabling
// rules, a build stopped from its progress dialog (also by closing the
// workbench), missing tools, abandoned builds, the project's life from new
// to reopened, and the tool options.
#include <signal.h>
#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "FrameBench.h"
#include "editor/SourceEdit.h"
#include "editor/WinCompileLinkMsg.h"
#include "editor/WinSrcFile.h"
#include "objcode/Omf.h"
#include "project/DlgFiles.h"
#include "project/DlgOption.h"
#include "project/DlgProject.h"
#include "project/Option.h"
#include "project/Project.h"
#include "shell/DlgBuildProgress.h"
#include "shell/MainForm.h"
#include "shell/MainFormBuild.h"
#include "shell/ToolProcessRunner.h"
#include "support/FakeBuildTools.h"
#include "support/OmfWriter.h"
#include "toolchain/BuildDriver.h"
#include "views/WinDebug.h"
#include "workbench/dialogs/WhileModal.h"

using namespace wb51;
using wb51::test::FakeCompilerScript;
using wb51::test::FakeConverterScript;
using wb51::test::FakeLinkerScript;
using wb51::test::WhileModal;

namespace {

QByteArray Crlf(const QStringList& lines) {
  return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// An assembler listing with n numbered source lines and an error after line errorAfter (0: none).
QByteArray AsmListing(int lines, int errorAfter) {
  QStringList l = {QStringLiteral("A51 MACRO ASSEMBLER  T"), QString()};
  for (int n = 1; n <= lines; ++n) {
    l << QString::asprintf("0000 00            %5d     NOP", n);
    if (n == errorAfter) l << QStringLiteral("*** ERROR #A45 IN %1 (T.ASM, LINE %1): UNDEFINED SYMBOL (PASS-2)").arg(n);
  }
  return Crlf(l);
}

const QByteArray CleanMap =
    Crlf({QStringLiteral("LINKER V1"), QStringLiteral("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)")});

QStringList Lines(TWinCompileLinkMsg* window) {
  if (!window) return {QStringLiteral("<no message window>")};
  QStringList lines;
  for (const std::string& line : window->MessageLines()) lines << QString::fromStdString(line);
  return lines;
}

struct TBench : test::TFrameBench {
  QString Bin, Canned, Work;
  // A build makes its target's directory current; it is put back.
  QString StartDir = QDir::currentPath();

  TBench() {
    QDir dir(Dir.path());
    for (const char* sub : {"bin", "canned", "work"}) dir.mkdir(QString::fromLatin1(sub));
    Bin = Dir.filePath(QStringLiteral("bin"));
    Canned = Dir.filePath(QStringLiteral("canned"));
    Work = Dir.filePath(QStringLiteral("work"));
    Tool(QStringLiteral("A51.exe"), FakeCompilerScript);
    Tool(QStringLiteral("C51.exe"), FakeCompilerScript);
    Tool(QStringLiteral("L51"), FakeLinkerScript);
    Tool(QStringLiteral("OH51"), FakeConverterScript);
    qputenv("WB51_FAKE_DIR", Canned.toUtf8());
    Form->Option().BinPath = Bin.toStdString();
    Form->Option().IncPath = "/inc";
    Form->Option().LibPath = "/lib";
  }
  ~TBench() {
    qunsetenv("WB51_FAKE_DIR");
    QDir::setCurrent(StartDir);
  }

  void Tool(const QString& name, const char* script) {
    const QString path = Bin + QLatin1Char('/') + name;
    WriteFile(QStringLiteral("bin/") + name, script);
    ::chmod(path.toLocal8Bit().constData(), 0755);
  }
  void Can(const QString& name, const QByteArray& bytes) { WriteFile(QStringLiteral("canned/") + name, bytes); }
  QString Source(const QString& name, const QByteArray& text = "NOP\r\n") {
    return WriteFile(QStringLiteral("work/") + name, text);
  }
  QString Calls() const {
    QFile f(Canned + QStringLiteral("/calls.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  TBuildCommands& Builds() const { return Form->BuildCommands(); }
  TWinCompileLinkMsg* Messages() const { return qobject_cast<TWinCompileLinkMsg*>(Form->View(TViewKind::CLMsg)); }
  // Runs a command as the user does: its enabled state as of now first.
  void Trigger(const char* name) const {
    Form->UpdateActions();
    A(name)->trigger();
  }
  // Double-clicks the message line with the index.
  void DoubleClick(int row) const {
    QListWidget* list = Messages()->List();
    list->setCurrentRow(row);
    emit list->itemDoubleClicked(list->item(row));
  }
  // Runs f whenever a tool starts (after the frame's own progress step).
  void OnToolStart(std::function<void(int)> f) {
    TQtToolRunner& tools = Builds().Tools();
    auto previous = tools.Started;
    tools.Started = [previous, f](int n, const std::string& program, const std::vector<std::string>& argv) {
      if (previous) previous(n, program, argv);
      f(n);
    };
  }
};

bool ProcessGone(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QList<QByteArray> fields = stat.readAll().split(' ');
  return fields.size() > 2 && fields[2] == "Z";  // a zombie is no running tool
}

}  // namespace

class BuildCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void singleFileBuildAndTheErrorLine();
  void buildAndLoadWithCtrlF9();
  void captionsAndEnablingFollowTheProject();
  void stopFromTheProgressDialog();
  void closingTheWorkbenchStopsTheBuild();
  void missingToolsAreNamedWithTheirFolder();
  void abandonedBuilds();
  void messageWindowDoubleClicks();
  void projectFromNewToReopened();
  void toolOptionsFromTheFrame();
  void screenshots();
};

void BuildCommandsTest::singleFileBuildAndTheErrorLine() {
  TBench b;
  const QString source = b.Source(QStringLiteral("T.ASM"), QByteArray("NOP\r\n").repeated(9));
  b.Can(QStringLiteral("T.LST"), AsmListing(9, 7));
  b.Can(QStringLiteral("T.M51"), CleanMap);  // never read after an error
  TWinSourceFile* editor = b.Form->OpenSourceFile(source);
  editor->Editor()->insertPlainText(QStringLiteral(";"));

  QString titleWhileBuilding;
  bool progressShown = false, commandDisabled = false;
  QString progressText;
  b.OnToolStart([&](int n) {
    if (n != 1) return;
    titleWhileBuilding = b.Form->windowTitle();
    progressShown = b.Builds().Progress->isVisible();
    progressText = b.Builds().Progress->LabelStatus->text();
    commandDisabled = !b.A("ACompileLink")->isEnabled();
  });
  b.Host.QueueAnswer(TAnswer::Yes);  // save the change first
  b.Trigger("ACompileLink");
  QVERIFY(!b.Host.Transcript().isEmpty());
  QCOMPARE(b.Host.Transcript().first(), QStringLiteral("文件(%1)已修改，要保存吗？").arg(source));
  QVERIFY(!editor->Modified());
  QCOMPARE(titleWhileBuilding, QStringLiteral("正在编译，请稍等"));
  QCOMPARE(b.Form->windowTitle(), TMainForm::ProductTitle());
  QVERIFY(progressShown);
  QCOMPARE(progressText, QStringLiteral("A51  T.ASM（1/3）"));
  QVERIFY(!b.Builds().Progress->isVisible());
  QVERIFY(commandDisabled);
  QVERIFY(QFile::exists(b.Work + QStringLiteral("/T.BAT")));
  QVERIFY(
      b.Calls().contains(QStringLiteral("A51.exe ") + source + QStringLiteral(" DB SB XR RB(0) PR(T.LST) OJ(T.o)")));

  TWinCompileLinkMsg* messages = b.Messages();
  QVERIFY(messages);
  QCOMPARE(Lines(messages), QStringList({source + QStringLiteral(" :ERROR IN (LINE 7), UNDEFINED SYMBOL (PASS-2)"),
                                         QStringLiteral("COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)")}));
  QCOMPARE(messages->windowTitle(), source + QStringLiteral(" : 编译结果（1 个错误，0 个警告）"));
  QCOMPARE(messages->List()->item(0)->foreground().color(), QColor(0xC0, 0x00, 0x00));
  QVERIFY(!b.Builds().Driver().BuildOK);
  QCOMPARE(b.Builds().Driver().CurrentFile, source.toStdString());

  // The summary leads nowhere; the error opens its source at line 7.
  const int children = b.Form->ChildWindows().size();
  b.DoubleClick(1);
  QCOMPARE(b.Form->ChildWindows().size(), children);
  b.DoubleClick(0);
  QCOMPARE(b.Form->ActiveChild(), editor);
  QTRY_COMPARE(editor->Editor()->textCursor().selectedText(), QStringLiteral("NOP"));
  QCOMPARE(editor->Editor()->textCursor().blockNumber(), 6);
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  7，列:  1"));
}

void BuildCommandsTest::buildAndLoadWithCtrlF9() {
  TBench b;
  const QString source = b.Source(QStringLiteral("T.ASM"));
  b.Can(QStringLiteral("T.LST"), AsmListing(3, 0));
  b.Can(QStringLiteral("T.M51"), CleanMap);
  test::TOmfWriter w;
  w.ModuleHeader("T").BeginModule("T").Content(0x0000, {0x74, 0x01, 0x04, 0x80, 0xFE}).EndModule("T").ModuleEnd("T");
  QVERIFY(w.Save((b.Canned + QStringLiteral("/T.OMF")).toStdString()));
  TWinSourceFile* editor = b.Form->OpenSourceFile(source);
  QApplication::setActiveWindow(b.Form.get());
  editor->Editor()->setFocus();
  b.Host.ClearTranscript();
  b.Form->UpdateActions();
  QTest::keyClick(editor->Editor(), Qt::Key_F9, Qt::ControlModifier);
  QCOMPARE(Lines(b.Messages()),
           QStringList({QStringLiteral("COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)"), QString(),
                        QStringLiteral("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)")}));
  QCOMPARE(b.Messages()->windowTitle(), source + QStringLiteral(" : 编译结果（0 个错误，0 个警告）"));
  QVERIFY(b.Builds().Driver().BuildOK);
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("编译、连接成功")}));
  QCOMPARE(b.Form->Cpu().Code[0], uint8_t(0x74));
  QVERIFY(b.Form->DebugWindow());
  // The program steps.
  b.Trigger("ADebugStep");
  QCOMPARE(b.Form->Cpu().PC, uint16_t(2));

  // With an error in the listing the result is not loaded.
  b.Can(QStringLiteral("T.LST"), AsmListing(3, 2));
  b.Form->OpenSourceFile(source);
  b.Host.ClearTranscript();
  b.Trigger("ACompileLinkLoad");
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("编译连接产生错误，不能装载")}));
  QVERIFY(!b.Builds().Driver().BuildOK);
}

void BuildCommandsTest::captionsAndEnablingFollowTheProject() {
  TBench b;
  b.Form->UpdateActions();
  for (const char* name : {"ACompileLink", "ACompileLinkLoad", "AProjectEdit", "AProjectClose", "AProjectFileList"})
    QVERIFY2(!b.A(name)->isEnabled(), name);
  QCOMPARE(b.A("ACompileLink")->text(), QStringLiteral("文件编译、连接"));
  QCOMPARE(b.A("ACompileLinkLoad")->text(), QStringLiteral("文件编译、连接、装载"));
  QVERIFY(b.A("ACompileOption")->isEnabled());
  b.Form->OpenSourceFile(b.Source(QStringLiteral("a.asm")));
  b.Form->UpdateActions();
  QVERIFY(b.A("ACompileLink")->isEnabled());
  QVERIFY(b.A("ACompileLinkLoad")->isEnabled());
  b.Form->ShowView(TViewKind::Stack);  // the active window is no editor
  b.Form->UpdateActions();
  QVERIFY(!b.A("ACompileLink")->isEnabled());
  // A project makes them project commands, whatever window is active.
  b.Form->Project().FileName = (b.Work + QStringLiteral("/P.PRJ")).toStdString();
  b.Form->UpdateActions();
  QCOMPARE(b.A("ACompileLink")->text(), QStringLiteral("项目编译、连接"));
  QCOMPARE(b.A("ACompileLinkLoad")->text(), QStringLiteral("项目编译、连接、装载"));
  for (const char* name : {"ACompileLink", "ACompileLinkLoad", "AProjectEdit", "AProjectClose", "AProjectFileList"})
    QVERIFY2(b.A(name)->isEnabled(), name);
  b.Form->Project().FileName.clear();
}

void BuildCommandsTest::stopFromTheProgressDialog() {
  TBench b;
  const QString source = b.Source(QStringLiteral("T.C"));
  b.Can(QStringLiteral("C51.exe.sleep"), "");
  b.Form->OpenSourceFile(source);
  // The window keeps running while the tool works: a timer ticks, and the
  // progress dialog's button stops the tool.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  bool progressModal = false;
  b.OnToolStart([&](int n) {
    if (n != 1 || !b.Builds().Running()) return;
    QTimer::singleShot(300, b.Form.get(), [&] {
      progressModal = b.Builds().Progress->isVisible() && b.Builds().Progress->isModal();
      b.Builds().Progress->BtnCancel->click();
    });
  });
  QElapsedTimer clock;
  clock.start();
  b.Host.ClearTranscript();
  b.Trigger("ACompileLinkLoad");
  QVERIFY(clock.elapsed() < 10000);
  QVERIFY(progressModal);
  QVERIFY(ticks >= 5);
  // Nothing of the tools' output is read, the load says nothing, no linker ran.
  QCOMPARE(b.Host.Transcript(), QStringList());
  QCOMPARE(Lines(b.Messages()), QStringList({QString::fromUtf8(batchtext::Cancelled)}));
  QCOMPARE(b.Messages()->windowTitle(), source + QStringLiteral(" : 编译结果（1 个错误，0 个警告）"));
  QVERIFY(!b.Calls().contains(QStringLiteral("L51")));
  QVERIFY(!b.Builds().Driver().BuildOK);
  QCOMPARE(b.Form->windowTitle(), TMainForm::ProductTitle());
  QVERIFY(!b.Builds().Progress->isVisible());
  // The tool and what it started are gone.
  QFile pidFile(b.Canned + QStringLiteral("/sleep.pid"));
  QVERIFY(pidFile.open(QIODevice::ReadOnly));
  const qint64 pid = pidFile.readAll().trimmed().toLongLong();
  QVERIFY(pid > 0);
  QTRY_VERIFY(ProcessGone(pid));
  // The next build runs normally.
  QFile::remove(b.Canned + QStringLiteral("/C51.exe.sleep"));
  b.Can(QStringLiteral("T.LST"), Crlf({QStringLiteral("C51 COMPILER V6.0")}));
  b.Can(QStringLiteral("T.M51"), CleanMap);
  b.Form->OpenSourceFile(source);  // the message window came to the front
  b.Trigger("ACompileLink");
  QVERIFY(b.Builds().Driver().BuildOK);
}

void BuildCommandsTest::closingTheWorkbenchStopsTheBuild() {
  TBench b;
  b.Can(QStringLiteral("A51.exe.sleep"), "");
  b.Form->OpenSourceFile(b.Source(QStringLiteral("T.ASM")));
  bool refusedWhileBuilding = false;
  b.OnToolStart([&](int n) {
    if (n == 1) QTimer::singleShot(100, b.Form.get(), [&] { refusedWhileBuilding = !b.Form->close(); });
  });
  QElapsedTimer clock;
  clock.start();
  b.Trigger("ACompileLink");
  QVERIFY(clock.elapsed() < 10000);
  QVERIFY(refusedWhileBuilding);
  QTRY_VERIFY(!b.Form->isVisible());
}

void BuildCommandsTest::missingToolsAreNamedWithTheirFolder() {
  TBench b;
  const QString empty = b.Dir.filePath(QStringLiteral("no tools"));
  QDir().mkdir(empty);
  b.Form->Option().BinPath = empty.toStdString();
  const QString source = b.Source(QStringLiteral("T.ASM"));
  b.Form->OpenSourceFile(source);
  b.Host.ClearTranscript();
  b.Trigger("ACompileLink");
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("程序中包含文件未找到，产生错误")}));
  QCOMPARE(Lines(b.Messages()), QStringList({QStringLiteral("COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)"),
                                             QStringLiteral("找不到程序：") + empty + QStringLiteral("/A51.exe"),
                                             QStringLiteral("找不到程序：") + empty + QStringLiteral("/L51.exe"),
                                             QStringLiteral("找不到程序：") + empty + QStringLiteral("/OH51.exe")}));
  // The missing listing is the build's one error; the tools not found say why.
  QVERIFY(b.Messages()->windowTitle().endsWith(QStringLiteral("（1 个错误，0 个警告）")));
}

void BuildCommandsTest::abandonedBuilds() {
  TBench b;
  // Cancel at the save question: nothing written, nothing shown, no load message.
  const QString source = b.Source(QStringLiteral("T.ASM"));
  TWinSourceFile* editor = b.Form->OpenSourceFile(source);
  editor->Editor()->insertPlainText(QStringLiteral("X"));
  b.Host.ClearTranscript();
  b.Host.QueueAnswer(TAnswer::Cancel);
  b.Trigger("ACompileLinkLoad");
  QCOMPARE(b.Host.Transcript().size(), 1);  // the question alone
  QVERIFY(!QFile::exists(b.Work + QStringLiteral("/T.BAT")));
  QVERIFY(!b.Messages());
  QVERIFY(b.Calls().isEmpty());
  editor->SetModified(false);

  // A source of another type.
  const QString text = b.Source(QStringLiteral("notes.txt"));
  b.Form->OpenSourceFile(text);
  b.Host.ClearTranscript();
  b.Trigger("ACompileLink");
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("文件%1不是 ASM,C 两种类型之一").arg(text)}));
  QVERIFY(b.Calls().isEmpty());

  // A new file must be saved under a name of its own first.
  b.Trigger("AFileNew");
  auto* fresh = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
  b.Host.ClearTranscript();
  b.Trigger("ACompileLink");
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("新文件要先存盘才能编译：") + fresh->FileName()}));
  fresh->Editor()->insertPlainText(QStringLiteral("NOP\n"));
  const QString named = b.Work + QStringLiteral("/NEW.ASM");
  fresh->ChooseSaveFile = [&](const QString&) { return named; };
  b.Can(QStringLiteral("NEW.LST"), AsmListing(1, 0));
  b.Host.QueueAnswer(TAnswer::Yes);
  b.Trigger("ACompileLink");
  QVERIFY(QFile::exists(named));
  QCOMPARE(b.Builds().Driver().CurrentFile, named.toStdString());
  QVERIFY(b.Calls().contains(QStringLiteral("A51.exe ") + named));
}

void BuildCommandsTest::messageWindowDoubleClicks() {
  TBench b;
  const QString source = b.Source(QStringLiteral("Main.asm"), "L1\r\nL2\r\nL3\r\n");
  b.Can(QStringLiteral("Main.LST"), AsmListing(3, 0));
  b.Can(QStringLiteral("Main.M51"), CleanMap);
  b.Form->OpenSourceFile(source);
  b.Trigger("ACompileLink");
  TWinCompileLinkMsg* window = b.Messages();
  window->AddLine(source.toStdString() + " :ERROR IN (LINE 2), X");
  QString other = source;
  other.replace(QStringLiteral("Main.asm"), QStringLiteral("MAIN.asm"));
  window->AddLine(other.toStdString() + " :WARNING IN (LINE 3), Y");
  window->AddLine(source.toStdString() + " :ERROR IN (LINE x), Z");
  // Rows: summary, empty, linker, error, warning (other case), bad number.

  // The empty line does nothing.
  const int children = b.Form->ChildWindows().size();
  b.DoubleClick(1);
  QCOMPARE(b.Form->ChildWindows().size(), children);
  // The same diagnostic twice: one editor, the line selected both times.
  b.DoubleClick(3);
  b.DoubleClick(3);
  QCOMPARE(b.Form->ChildWindows().size(), children);
  auto* editor = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
  QCOMPARE(editor->FileName(), source);
  QTRY_COMPARE(editor->Editor()->textCursor().selectedText(), QStringLiteral("L2"));
  // Another letter case is another file name: a second editor.
  b.DoubleClick(4);
  QCOMPARE(b.Form->ChildWindows().size(), children + 1);
  QCOMPARE(qobject_cast<TWinSourceFile*>(b.Form->ActiveChild())->FileName(), other);
  // A line part that is no number is reported; nothing opens.
  b.Host.ClearTranscript();
  b.DoubleClick(5);
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("' x' 不是有效的整数值")}));
  QCOMPARE(b.Form->ChildWindows().size(), children + 1);
  // The linker's line opens the single file's map.
  b.DoubleClick(2);
  auto* map = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
  QCOMPARE(map->FileName(), b.Work + QStringLiteral("/Main.M51"));
  QVERIFY(map->Editor()->toPlainText().contains(QStringLiteral("LINK/LOCATE RUN COMPLETE")));
  // "切换到源文件" does what a double click does; without a selection nothing.
  window->List()->clearSelection();
  const int now = b.Form->ChildWindows().size();
  window->findChild<QAction*>(QStringLiteral("AEditToSource"))->trigger();
  QCOMPARE(b.Form->ChildWindows().size(), now);
  // The menus: its Edit menu in group 2, the pop-up with the frame's close.
  QStringList popup;
  for (QAction* a : window->PopupMenu()->actions()) popup << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  QCOMPARE(popup, QStringList({"AEditToSource", "AEditClear", "-", "AFileClose"}));
  QCOMPARE(window->findChild<QAction*>(QStringLiteral("AEditToSource"))->text(), QStringLiteral("切换到源文件(&G)"));
  QCOMPARE(window->findChild<QAction*>(QStringLiteral("AEditClear"))->text(), QStringLiteral("清除(&C)"));
  QCOMPARE(window->EditMenu()->title(), QStringLiteral("编辑(&E)"));
  QCOMPARE(window->MergeMenus().first().Group, MenuGroupEdit);
  // Clear empties the list; the caption loses its counts.
  window->findChild<QAction*>(QStringLiteral("AEditClear"))->trigger();
  QCOMPARE(window->List()->count(), 0);
  QCOMPARE(window->windowTitle(), source + QStringLiteral(" : 编译结果"));
  QVERIFY(!window->List()->accessibleName().isEmpty());
  // Opened from the View menu before any build it has its design caption,
  // and the bounds it had when it was closed.
  window->Frame()->setGeometry(21, 22, 401, 181);
  window->Frame()->close();
  QTRY_VERIFY(!b.Messages());
  const TWindowPlacement& saved = b.Form->Option().MessageWindow;
  QCOMPARE(QRect(saved.Left, saved.Top, saved.Width, saved.Height), QRect(21, 22, 401, 181));
  b.Trigger("AViewCLMsg");
  QCOMPARE(b.Messages()->windowTitle(), QStringLiteral("编译连接结果信息"));
  QCOMPARE(b.Messages()->Frame()->geometry(), QRect(21, 22, 401, 181));
}

void BuildCommandsTest::projectFromNewToReopened() {
  TBench b;
  const QString a = b.Source(QStringLiteral("A.ASM"));
  const QString c = b.Source(QStringLiteral("B.C"), "void main(void) {}\r\n");
  const QString prj = b.Work + QStringLiteral("/P.PRJ");
  QList<bool> asked;
  b.Builds().ChooseProjectFile = [&](bool forNew) {
    asked << forNew;
    return prj;
  };
  TDlgProject* dlg = b.Builds().DlgProject;
  dlg->ChooseFiles = [&](const QString&) { return QStringList({a, c}); };

  // New: an empty project of that name, its file list chosen in the dialog.
  WhileModal(*dlg, [&] {
    QCOMPARE(dlg->windowTitle(), prj);
    QCOMPARE(dlg->LBFile->count(), 0);
    dlg->BtnAdd->click();
    dlg->BtnOK->click();
  });
  b.Trigger("AProjectNew");
  QCOMPARE(asked, QList<bool>({true}));
  QVERIFY(b.Form->Project().IsOpen());
  QVERIFY(b.Form->Project().Files == (std::vector<std::string>{a.toStdString(), c.toStdString()}));
  QVERIFY(QFile::exists(prj));  // written at once
  QVERIFY(b.Form->RecentFiles().contains(prj));
  b.Form->UpdateActions();
  QCOMPARE(b.A("ACompileLink")->text(), QStringLiteral("项目编译、连接"));

  // Edit, cancelled: the files stay.
  WhileModal(*dlg, [&] {
    dlg->BtnDeleteAll->click();
    dlg->BtnCancel->click();
  });
  b.Trigger("AProjectEdit");
  QCOMPARE(b.Form->Project().Files.size(), size_t(2));

  // The file list opens a source in an editor.
  WhileModal(*b.Builds().DlgFiles, [&] {
    b.Builds().DlgFiles->LBFiles->setCurrentRow(1);
    b.Builds().DlgFiles->BtnOK->click();
    b.Builds().DlgFiles->BtnCancel->click();
  });
  b.Trigger("AProjectFileList");
  auto* editor = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
  QVERIFY(editor);
  QCOMPARE(editor->FileName(), c);

  // A project build: one batch file with both sources, the linker and the converter.
  b.Can(QStringLiteral("A.LST"), AsmListing(1, 0));
  b.Can(QStringLiteral("B.LST"), Crlf({QStringLiteral("C51 COMPILER V6.0"),
                                       QStringLiteral("*** WARNING C280 IN LINE 1 OF B.C: 'x': unreferenced")}));
  b.Can(QStringLiteral("P.M51"), CleanMap);
  b.Form->ShowView(TViewKind::Stack);  // no editor needed with a project
  // An editor of one of the sources with changes asks first: Cancel
  // abandons the build, Yes saves the source before the tools read it.
  editor->Editor()->moveCursor(QTextCursor::End);
  editor->Editor()->insertPlainText(QStringLiteral("/* x */"));
  b.Host.ClearTranscript();
  b.Host.QueueAnswer(TAnswer::Cancel);
  b.Trigger("ACompileLink");
  QCOMPARE(b.Host.Transcript(), QStringList({QStringLiteral("文件(%1)已修改，要保存吗？").arg(c)}));
  QVERIFY(b.Calls().isEmpty());
  QVERIFY(editor->Modified());
  b.Host.QueueAnswer(TAnswer::Yes);
  b.Trigger("ACompileLink");
  QVERIFY(!editor->Modified());
  QCOMPARE(QFile(c).size(), qint64(QByteArray("void main(void) {}\r\n/* x */").size()));
  const QStringList calls = b.Calls().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(calls.size(), 4);
  QVERIFY(calls[0].startsWith(QStringLiteral("A51.exe ") + a));
  QVERIFY(calls[1].startsWith(QStringLiteral("C51.exe ") + c));
  QCOMPARE(calls[2], QStringLiteral("L51 A.o,B.o to P.OMF ramsize(256)"));
  QCOMPARE(calls[3], QStringLiteral("OH51 P.omf"));
  QCOMPARE(b.Messages()->Caption(), prj + QStringLiteral(" : 编译结果"));
  QCOMPARE(Lines(b.Messages()),
           QStringList({c + QStringLiteral(" :WARNING IN (LINE 1), 'x': unreferenced"),
                        QStringLiteral("COMPILE COMPLETED,   1 WARNING(S),   0 ERROR(S)"), QString(),
                        QStringLiteral("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)")}));
  QCOMPARE(b.Messages()->windowTitle(), prj + QStringLiteral(" : 编译结果（0 个错误，1 个警告）"));
  // The linker's line opens the project's map.
  b.DoubleClick(3);
  QCOMPARE(qobject_cast<TWinSourceFile*>(b.Form->ActiveChild())->FileName(), b.Work + QStringLiteral("/P.M51"));

  // Close: the link list of the settings goes with the project.
  b.Form->Option().LibNames = {"/l/x.lib"};
  b.Form->Project().Libs = {"/l/x.lib"};
  b.Trigger("AProjectClose");
  QVERIFY(!b.Form->Project().IsOpen());
  QVERIFY(b.Form->Option().LibNames.empty());
  b.Form->UpdateActions();
  QVERIFY(!b.A("AProjectEdit")->isEnabled());
  QCOMPARE(b.A("ACompileLink")->text(), QStringLiteral("文件编译、连接"));

  // Open again: the files and the libraries come back.
  b.Trigger("AProjectOpen");
  QCOMPARE(asked, QList<bool>({true, false}));
  QVERIFY(b.Form->Project().Files == (std::vector<std::string>{a.toStdString(), c.toStdString()}));
  QVERIFY(b.Form->Option().LibNames == std::vector<std::string>{"/l/x.lib"});

  // New on an existing project file, dialog cancelled: the files as loaded.
  WhileModal(*dlg, [&] { dlg->BtnCancel->click(); });
  b.Trigger("AProjectNew");
  QCOMPARE(b.Form->Project().Files.size(), size_t(2));

  // Closing the workbench closes (and saves) the project; the recent entry
  // opens it as a project after a restart.
  b.Form->Project().Files.pop_back();
  for (TMdiChild* child : b.Form->ChildWindows())
    if (auto* e = qobject_cast<TWinSourceFile*>(child)) e->SetModified(false);
  b.Restart();
  QVERIFY(!b.Form->Project().IsOpen());
  QVERIFY(b.Form->RecentFiles().contains(prj));
  emit b.Form->FileMenu()->aboutToShow();
  QAction* entry = nullptr;
  for (QAction* act : b.Form->FileMenu()->actions())
    if (act->text() == prj) entry = act;
  QVERIFY(entry);
  entry->trigger();
  QVERIFY(b.Form->Project().IsOpen());
  QVERIFY(b.Form->Project().Files == std::vector<std::string>{a.toStdString()});
}

void BuildCommandsTest::toolOptionsFromTheFrame() {
  TBench b;
  const QString lib = b.Source(QStringLiteral("M.LIB"), "lib");
  TDlgOption* dlg = b.Builds().DlgOption;
  dlg->ChooseLibraries = [&](const QString&) { return QStringList({lib, lib}); };
  // Cancelled: nothing changes.
  WhileModal(*dlg, [&] {
    dlg->BtnAddLib->click();
    dlg->BtnCancel->click();
  });
  b.Trigger("ACompileOption");
  QVERIFY(b.Form->Option().LibNames.empty());
  QVERIFY(b.Form->Project().Libs.empty());

  // With a project open, "确认" gives the project the link list and saves it.
  const QString prj = b.Work + QStringLiteral("/Q.PRJ");
  b.Builds().OpenProjectFile(prj);
  b.Form->Project().Files = {b.Source(QStringLiteral("Q.ASM")).toStdString()};
  WhileModal(*dlg, [&] {
    QCOMPARE(dlg->windowTitle(), QStringLiteral("选项"));
    dlg->BtnAddLib->click();
    dlg->BtnOK->click();
  });
  b.Trigger("ACompileOption");
  const std::vector<std::string> twice{lib.toStdString(), lib.toStdString()};
  QVERIFY(b.Form->Option().LibNames == twice);
  QVERIFY(b.Form->Project().Libs == twice);
  TProject reread;
  QCOMPARE(reread.LoadFromFile(prj.toStdString()), 0);
  QVERIFY(reread.Libs == twice);
  reread.FileName.clear();
  // The link line names it twice.
  b.Can(QStringLiteral("Q.LST"), AsmListing(1, 0));
  b.Trigger("ACompileLink");
  QVERIFY(b.Calls().contains(QStringLiteral("L51 Q.o,%1,%1 to Q.OMF").arg(lib)));
}

// The editor with its highlighting beside the message window of a failed
// build, and the dialogs, as pictures for the documentation: run under a
// real display (Xvfb) with WB51_SCREENSHOTS set to a folder; the whole
// screen is taken with ImageMagick's import.
void BuildCommandsTest::screenshots() {
  const QString folder = test::ScreenshotFolder();
  if (folder.isEmpty()) QSKIP("set WB51_SCREENSHOTS and run on a display");
  auto shoot = [&](const QString& name) { test::TakeScreenshot(folder, name); };
  TBench b;
  b.Form->setGeometry(0, 0, 1280, 800);
  auto copy = [&](const char* name) {
    const QString target = b.Work + QLatin1Char('/') + QString::fromLatin1(name);
    QFile::copy(QStringLiteral(WB51_SOURCE_DIR "/examples/mixed/") + QString::fromLatin1(name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
  };
  const QString asmFile = copy("MULADD.ASM");
  const QString cFile = copy("MAIN.C");
  QStringList listing = {QStringLiteral("A51 MACRO ASSEMBLER  MULADD"), QString()};
  for (int n = 1; n <= 40; ++n) {
    listing << QString::asprintf("0000 00            %5d     X", n);
    if (n == 25) listing << QStringLiteral("*** ERROR #A45 IN 25 (MULADD.ASM, LINE 25): UNDEFINED SYMBOL (PASS-2)");
  }
  b.Can(QStringLiteral("MULADD.LST"), Crlf(listing));
  b.Can(QStringLiteral("MAIN.LST"),
        Crlf({QStringLiteral("C51 COMPILER V6.0"),
              QStringLiteral("*** WARNING C280 IN LINE 30 OF MAIN.C: 'i': unreferenced local variable")}));
  b.Builds().OpenProjectFile(b.Work + QStringLiteral("/MIXED.PRJ"));
  b.Form->Project().Files = {cFile.toStdString(), asmFile.toStdString()};
  TWinSourceFile* cEditor = b.Form->OpenSourceFile(cFile);
  TWinSourceFile* asmEditor = b.Form->OpenSourceFile(asmFile);
  b.Trigger("ACompileLink");
  const QRect area = b.Form->MdiArea()->viewport()->rect();
  const int top = area.height() * 7 / 10;
  cEditor->Frame()->setGeometry(area.width() / 2, 0, area.width() - area.width() / 2, top);
  asmEditor->Frame()->setGeometry(0, 0, area.width() / 2, top);
  b.Messages()->Frame()->setGeometry(0, top, area.width(), area.height() - top);
  cEditor->GoToLine(29);
  b.DoubleClick(0);
  QTest::qWait(100);
  b.Messages()->List()->clearSelection();  // the colours of the lines show
  shoot(QStringLiteral("editor-and-build-messages"));

  auto dialog = [&](QDialog& d, const QString& name, const std::function<void()>& prepare,
                    const std::function<void()>& open) {
    WhileModal(d, [&] {
      prepare();
      shoot(name);
      d.reject();
    });
    open();
  };
  b.Form->Option().LibNames = {(b.Work + QStringLiteral("/MATH.LIB")).toStdString()};
  dialog(
      *b.Builds().DlgOption, QStringLiteral("tool-options"), [&] { b.Builds().DlgOption->Pages->setCurrentIndex(2); },
      [&] { b.Trigger("ACompileOption"); });
  dialog(
      *b.Builds().DlgProject, QStringLiteral("project-dialog"), [] {}, [&] { b.Trigger("AProjectEdit"); });
  // The progress dialog while a tool works.
  b.Can(QStringLiteral("C51.exe.sleep"), "");
  b.OnToolStart([&](int n) {
    if (n != 1) return;
    QTimer::singleShot(500, b.Form.get(), [&] {
      shoot(QStringLiteral("build-progress"));
      b.Builds().Progress->BtnCancel->click();
    });
  });
  b.Trigger("ACompileLink");
}

int main(int argc, char** argv) { return wb51::test::RunFrameTest<BuildCommandsTest>(argc, argv); }

#include "BuildCommandsTest.moc"
