// The tool-option, project and file-list dialogs (offscreen): loading and
// storing the settings, the button rules of the lists, the checks of the
// texts, the cancelled cases, entries with control characters.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/QtHost.h"
#include "platform/RadioGroup.h"
#include "project/DlgFiles.h"
#include "project/DlgOption.h"
#include "project/DlgProject.h"
#include "project/Option.h"
#include "project/Project.h"
#include "workbench/dialogs/WhileModal.h"

using namespace wb51;
using wb51::test::WhileModal;

namespace {

// Writes one byte so the file exists for the dialogs' existence checks; the path is returned even
// if the open fails.
QString Touch(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("x");
  return path;
}

// The texts of a list's rows, in row order.
QStringList Shown(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Every control of a dialog carries an accessible name or a text of its own.
void CheckAccessibleNames(QWidget* dialog) {
  // Only buttons, line edits, lists, spin boxes and group boxes are checked; labels and containers
  // are skipped.
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QListWidget*>(w) &&
        !qobject_cast<QAbstractSpinBox*>(w) && !qobject_cast<QGroupBox*>(w))
      continue;
    // A spin box's inner line edit is a child of the spin box and takes its name from it.
    if (w->parentWidget() && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;  // the spin box's own edit
    // The failure message names the object and its class so the unnamed control can be found.
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
  }
}

}  // namespace

// QTest::qExec runs the private slots as separate test functions.
class ProjectDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void optionDialogLoadsAndStoresEveryField();
  void optionDialogLibraryButtons();
  void optionDialogCancelChangesNothing();
  void optionDialogRefusesTextsTheSettingsCannotHold();
  void projectDialogListRules();
  void projectDialogShowsControlCharactersAndKeepsEntries();
  void fileListDialog();
  void accessibleNames();
};

// Every field gets a non-default value, so copying them back into a default TOption through
// StoreTo shows that each control is wired in both directions.
void ProjectDialogsTest::optionDialogLoadsAndStoresEveryField() {
  TOption option;
  option.AsmOther = "DEBUG";
  option.AsmRegisterBank = 2;
  option.COther = "CODE";
  option.CRegisterBank = 3;
  option.COptimize = 1;
  option.CMemoryModel = 2;
  option.LibNames = {"/l/a.lib", "/l/b.obj"};
  option.LinkOther = "ramsize(128)";
  option.BinPath = "/t/bin";
  option.IncPath = "/t/inc";
  option.LibPath = "/t/lib";
  option.DelayTime = 7;
  option.CmdShow = 3;
  option.EditorEncoding = 1;
  TDlgOption dlg;
  dlg.LoadFrom(option);
  QCOMPARE(dlg.EASM_Other->text(), QStringLiteral("DEBUG"));
  QCOMPARE(dlg.RGASM_RegisterBank->ItemIndex(), 2);
  QCOMPARE(dlg.RGC_Optimize->ItemIndex(), 1);
  QCOMPARE(dlg.RGC_Compile->ItemIndex(), 2);
  QCOMPARE(dlg.RGC_CmdShow->ItemIndex(), 3);
  QCOMPARE(dlg.UDDelayTime->value(), 7);
  QCOMPARE(dlg.UDDelayTime->minimum(), 0);
  QCOMPARE(Shown(dlg.LBLibName), QStringList({"/l/a.lib", "/l/b.obj"}));
  // Loading selects the first library entry.
  QCOMPARE(dlg.LBLibName->currentRow(), 0);  // the first entry is selected
  QCOMPARE(dlg.Pages->count(), 5);
  QCOMPARE(dlg.Pages->tabText(0), QStringLiteral("汇编语言"));
  QCOMPARE(dlg.Pages->tabText(1), QStringLiteral("C语言"));
  QCOMPARE(dlg.Pages->tabText(2), QStringLiteral("编译连接选项"));
  QCOMPARE(dlg.Pages->tabText(3), QStringLiteral("编译选项"));
  // Radio buttons are reached by position through Button(n); "&0" gives the bank button its
  // keyboard mnemonic.
  QCOMPARE(dlg.RGC_Optimize->Button(5)->text(), QStringLiteral("OPTIMIZE (5)"));
  QCOMPARE(dlg.RGASM_RegisterBank->Button(0)->text(), QStringLiteral("BANK  &0"));

  // Every control back into a default object.
  TOption copy;
  dlg.StoreTo(copy);
  QCOMPARE(copy.AsmOther, option.AsmOther);
  QCOMPARE(copy.AsmRegisterBank, option.AsmRegisterBank);
  QCOMPARE(copy.COther, option.COther);
  QCOMPARE(copy.CRegisterBank, option.CRegisterBank);
  QCOMPARE(copy.COptimize, option.COptimize);
  QCOMPARE(copy.CMemoryModel, option.CMemoryModel);
  QVERIFY(copy.LibNames == option.LibNames);
  QCOMPARE(copy.LinkOther, option.LinkOther);
  QCOMPARE(copy.BinPath, option.BinPath);
  QCOMPARE(copy.IncPath, option.IncPath);
  QCOMPARE(copy.LibPath, option.LibPath);
  QCOMPARE(copy.DelayTime, option.DelayTime);
  QCOMPARE(copy.CmdShow, option.CmdShow);
  QCOMPARE(copy.EditorEncoding, option.EditorEncoding);

  // The browse buttons put the chosen folder into their own field.
  QStringList asked;
  // ChooseFolder stands in for the folder picker: it receives the field's current text, and its
  // result goes into that field in native separators. An empty result means cancel and leaves the
  // field as it was.
  dlg.ChooseFolder = [&](const QString& current) {
    asked << current;
    return QStringLiteral("/chosen");
  };
  dlg.BtnINCPath->click();
  QCOMPARE(dlg.EINCPath->text(), QDir::toNativeSeparators(QStringLiteral("/chosen")));
  QCOMPARE(dlg.EBINPath->text(), QStringLiteral("/t/bin"));
  // Only the include button's own field was passed to the picker.
  QCOMPARE(asked, QStringList({"/t/inc"}));
  dlg.ChooseFolder = [](const QString&) { return QString(); };  // cancelled
  dlg.BtnLIBPath->click();
  QCOMPARE(dlg.ELIBPath->text(), QStringLiteral("/t/lib"));

  // Through Execute: "确认" copies back.
  dlg.EASM_Other->clear();
  // The lambda holds the clicks made while Execute shows the dialog modally.
  WhileModal(dlg, [&] {
    dlg.EC_Other->setText(QStringLiteral("SRC"));
    dlg.BtnOK->click();
  });
  // Execute returns true on "确认" and copies the controls into option.
  QVERIFY(dlg.Execute(option));
  QCOMPARE(option.COther, std::string("SRC"));
  QCOMPARE(option.AsmOther, std::string("DEBUG"));  // reloaded from the settings at the start
}

void ProjectDialogsTest::optionDialogLibraryButtons() {
  QTemporaryDir dir;
  const QString a = Touch(dir, QStringLiteral("a.lib"));
  const QString b = Touch(dir, QStringLiteral("库 b.obj"));
  // A scripted host collects messages in Transcript instead of showing them.
  TQtHost host;
  host.SetScripted(true);
  TDlgOption dlg;
  dlg.SetHost(&host);
  TOption option;
  dlg.LoadFrom(option);
  // Both delete buttons start disabled on an empty list.
  QVERIFY(!dlg.BtnDeleteAllLib->isEnabled());
  QVERIFY(!dlg.BtnDeleteLib->isEnabled());
  // Several files at once, the same one twice, a missing one refused.
  QStringList folders;
  // ChooseLibraries gets the library-path field as its folder. Of its four files, both copies of a
  // are added, while the missing gone.lib is refused with a message.
  dlg.ChooseLibraries = [&](const QString& folder) {
    folders << folder;
    return QStringList({a, b, a, dir.filePath(QStringLiteral("gone.lib"))});
  };
  dlg.ELIBPath->setText(QStringLiteral("/t/lib"));
  dlg.BtnAddLib->click();
  QCOMPARE(folders, QStringList({"/t/lib"}));  // the dialog opens in the library folder
  QCOMPARE(Shown(dlg.LBLibName), QStringList({a, b, a}));
  QCOMPARE(host.Transcript(), QStringList({QStringLiteral("文件不存在：") + dir.filePath(QStringLiteral("gone.lib"))}));
  QVERIFY(dlg.BtnDeleteAllLib->isEnabled());
  // Adding does not select a row, and the single delete needs a selection.
  QVERIFY(!dlg.BtnDeleteLib->isEnabled());  // nothing selected yet
  // Row 1 is b, so deleting leaves the two copies of a.
  dlg.LBLibName->setCurrentRow(1);
  QVERIFY(dlg.BtnDeleteLib->isEnabled());
  dlg.BtnDeleteLib->click();
  QCOMPARE(Shown(dlg.LBLibName), QStringList({a, a}));
  // Deleting all empties the list and disables both delete buttons again.
  dlg.BtnDeleteAllLib->click();
  QCOMPARE(dlg.LBLibName->count(), 0);
  QVERIFY(!dlg.BtnDeleteAllLib->isEnabled());
  QVERIFY(!dlg.BtnDeleteLib->isEnabled());
}

// On cancel none of the edits reach option: the library list stays, and BinPath keeps the default
// of a fresh TOption.
void ProjectDialogsTest::optionDialogCancelChangesNothing() {
  TOption option;
  option.LibNames = {"/l/x.lib"};
  TDlgOption dlg;
  WhileModal(dlg, [&] {
    dlg.BtnDeleteAllLib->click();
    dlg.EBINPath->setText(QStringLiteral("/else"));
    dlg.BtnCancel->click();
  });
  QVERIFY(!dlg.Execute(option));
  QVERIFY(option.LibNames == std::vector<std::string>{"/l/x.lib"});
  QCOMPARE(option.BinPath, TOption::DefaultBinPath());
}

// "确认" is refused, and the dialog stays open with a message, for a path GBK cannot encode and for
// a control character. The line feed appears as "<LF>" in the message.
void ProjectDialogsTest::optionDialogRefusesTextsTheSettingsCannotHold() {
  TQtHost host;
  host.SetScripted(true);
  TDlgOption dlg;
  dlg.SetHost(&host);
  TOption option;
  bool refusedTwice = false;
  WhileModal(dlg, [&] {
    dlg.EBINPath->setText(QStringLiteral("/tools/😀"));
    dlg.BtnOK->click();  // refused: the dialog stays
    // Visibility is captured inside the modal run, because Execute's result only reports the final
    // outcome.
    const bool firstStays = dlg.isVisible();
    dlg.EBINPath->setText(QStringLiteral("/tools"));
    dlg.ELinkOther->setText(QStringLiteral("ramsize(256)\nX"));
    dlg.BtnOK->click();
    refusedTwice = firstStays && dlg.isVisible();
    dlg.ELinkOther->setText(QStringLiteral("ramsize(256)"));
    dlg.BtnOK->click();
  });
  // The third "确认", with both texts valid, is accepted and stores the plain path.
  QVERIFY(dlg.Execute(option));
  QVERIFY(refusedTwice);
  QCOMPARE(host.Transcript(), QStringList({QStringLiteral("编译器路径含有 GBK 字符集没有的字符，不能保存：/tools/😀"),
                                           QStringLiteral("连接命令行参数含有控制字符：ramsize(256)<LF>X")}));
  QCOMPARE(option.BinPath, std::string("/tools"));
}

void ProjectDialogsTest::projectDialogListRules() {
  QTemporaryDir dir;
  const QString a = Touch(dir, QStringLiteral("A.ASM"));
  const QString b = Touch(dir, QStringLiteral("B.C"));
  TProject project;
  // The project's file name becomes the window title and its folder the place where the file
  // chooser opens.
  project.FileName = dir.filePath(QStringLiteral("P.PRJ")).toStdString();
  project.Files = {a.toStdString()};
  TDlgProject dlg;
  QStringList folders;
  // ChooseFiles returns b then a; both are appended, duplicate included.
  dlg.ChooseFiles = [&](const QString& folder) {
    folders << folder;
    return QStringList({b, a});
  };
  dlg.LoadFrom(project);
  QCOMPARE(dlg.windowTitle(), QString::fromStdString(project.FileName));
  QCOMPARE(dlg.LabelFiles->text(), QStringLiteral("项目中文件列表："));
  // With a non-empty list "确认" and delete-all are enabled, but single delete needs a selection.
  QVERIFY(dlg.BtnOK->isEnabled());
  QVERIFY(dlg.BtnDeleteAll->isEnabled());
  QVERIFY(!dlg.BtnDelete->isEnabled());
  dlg.BtnAdd->click();
  QCOMPARE(Shown(dlg.LBFile), QStringList({a, b, a}));  // duplicates kept
  QCOMPARE(folders, QStringList({dir.path()}));         // the dialog opens beside the project
  dlg.LBFile->setCurrentRow(0);
  QVERIFY(dlg.BtnDelete->isEnabled());
  dlg.BtnDelete->click();
  QCOMPARE(Shown(dlg.LBFile), QStringList({b, a}));

  // Deleting every entry disables "确认": the dialog cannot empty a project.
  WhileModal(dlg, [&] {
    dlg.BtnDeleteAll->click();
    QVERIFY(!dlg.BtnOK->isEnabled());
    QVERIFY(!dlg.BtnDeleteAll->isEnabled());
    dlg.BtnOK->click();  // disabled: nothing happens
    dlg.BtnCancel->click();
  });
  QVERIFY(!dlg.Execute(project));
  QVERIFY(project.Files == std::vector<std::string>{a.toStdString()});

  // Execute starts again from {a}, and the add appends b and a, giving {a, b, a}.
  WhileModal(dlg, [&] {
    dlg.BtnAdd->click();
    dlg.BtnOK->click();
  });
  QVERIFY(dlg.Execute(project));
  QVERIFY(project.Files == (std::vector<std::string>{a.toStdString(), b.toStdString(), a.toStdString()}));
  project.FileName.clear();
}

// The list shows a line feed as "<LF>" and the byte 0xFF as "<FFH>", while Files() returns the
// stored strings unchanged.
void ProjectDialogsTest::projectDialogShowsControlCharactersAndKeepsEntries() {
  TProject project;
  project.Files = {"/w/a\nb.asm", "/w/\xFF.c", "/w/ok.asm"};
  TDlgProject dlg;
  dlg.LoadFrom(project);
  QCOMPARE(Shown(dlg.LBFile), QStringList({"/w/a<LF>b.asm", "/w/<FFH>.c", "/w/ok.asm"}));
  // The entries go back exactly as they were read; removing one is up to the user.
  QVERIFY(dlg.Files() == project.Files);
  dlg.LBFile->setCurrentRow(0);
  dlg.BtnDelete->click();
  QVERIFY(dlg.Files() == (std::vector<std::string>{"/w/\xFF.c", "/w/ok.asm"}));
}

// "确认" does nothing without a selection. With one it emits OpenRequested with the path and keeps
// the dialog open. A double-click emits it and closes the dialog.
void ProjectDialogsTest::fileListDialog() {
  TProject project;
  project.Files = {"/w/a.asm", "/w/b.c"};
  TDlgFiles dlg;
  QSignalSpy opened(&dlg, &TDlgFiles::OpenRequested);
  bool stillOpen = false;
  WhileModal(dlg, [&] {
    dlg.LBFiles->setFocus();
    dlg.BtnOK->click();  // nothing selected: nothing happens
    dlg.LBFiles->setCurrentRow(1);
    dlg.BtnOK->click();  // opens, the dialog stays
    stillOpen = dlg.isVisible();
    emit dlg.LBFiles->itemDoubleClicked(dlg.LBFiles->item(0));  // opens and closes
  });
  dlg.Execute(project);
  QVERIFY(stillOpen);
  QCOMPARE(opened.size(), 2);
  QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("/w/b.c"));
  QCOMPARE(opened.at(1).at(0).toString(), QStringLiteral("/w/a.asm"));
  QVERIFY(!dlg.isVisible());
  // "取消(&C)" closes without opening.
  WhileModal(dlg, [&] { dlg.BtnCancel->click(); });
  dlg.Execute(project);
  QCOMPARE(opened.size(), 2);
}

// Each dialog is checked fresh, with no settings loaded.
void ProjectDialogsTest::accessibleNames() {
  TDlgOption option;
  CheckAccessibleNames(&option);
  TDlgProject project;
  CheckAccessibleNames(&project);
  TDlgFiles files;
  CheckAccessibleNames(&files);
}

int main(int argc, char** argv) {
  // The offscreen platform lets the dialogs run without a display; a platform set in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ProjectDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ProjectDialogsTest.moc"
