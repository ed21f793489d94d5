// The source editor in the real main window (offscreen): the file's own
// character set and line ends kept on save, new files in the settings'
// character set, files too large or not text refused, the save questions
// and Save as, find and go to line with their dialogs, F3 in the text,
// reload, the font remembered for later files, the status bar, the
// modified mark, highlighting and line numbers, menus and accessible names.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "FrameBench.h"
#include "common/FileBytes.h"
#include "editor/DlgFindText.h"
#include "editor/SourceEdit.h"
#include "editor/SourceHighlighter.h"
#include "editor/WinSrcFile.h"
#include "project/Option.h"
#include "shell/MainForm.h"
#include "workbench/dialogs/WhileModal.h"

using namespace wb51;
using wb51::test::WhileModal;

namespace {

const QByteArray GbkLine = "\xD1\xD3\xCA\xB1";  // "延时" in GBK

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Menu entries by object name, "-" for separators.
QStringList Entries(QMenu* menu) {
  QStringList list;
  for (QAction* a : menu->actions())
    if (a->data().toInt() != 12345 || !a->isSeparator())
      list << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return list;
}

QString Selected(TWinSourceFile* editor) { return editor->Editor()->textCursor().selectedText(); }

// Makes the frame the active window again (the offscreen platform leaves
// a closed dialog active), so that its shortcuts work.
void Activate(QWidget* frame) {
  QApplication::setActiveWindow(frame);
  frame->activateWindow();
}

void Type(TWinSourceFile* editor, const QString& text) {
  editor->Editor()->setFocus();
  editor->Editor()->insertPlainText(text);
}

}  // namespace

class SourceEditorTest : public QObject {
  Q_OBJECT
 private slots:
  void charactersetAndLineEndsKeptOnSave();
  void newFilesTakeTheSettingsCharacterSet();
  void aCharacterGbkCannotHoldAsksForUtf8();
  void filesThatCannotBeShownWholeAreReadOnly();
  void saveAsAndTheOverwriteQuestion();
  void saveQuestionOnCloseAndReload();
  void findAndFindNext();
  void goToLine();
  void fontAppliesToFilesOpenedLater();
  void statusBarModifiedMarkAndCaption();
  void highlightingAndLineNumbers();
  void menusShortcutsAndAccessibleNames();
};

void SourceEditorTest::charactersetAndLineEndsKeptOnSave() {
  test::TFrameBench b;
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    QByteArray Saved;  // after "X" typed at the start and Save
  };
  const TCase cases[] = {
      {"gbk.asm", "NOP ;" + GbkLine + "\r\nRET\r\n", "XNOP ;" + GbkLine + "\r\nRET\r\n"},
      {"utf8.asm", "NOP ;\xE5\xBB\xB6\xE6\x97\xB6\nRET\n", "XNOP ;\xE5\xBB\xB6\xE6\x97\xB6\nRET\n"},
      {"bom.c", "\xEF\xBB\xBFint a;\r\n", "\xEF\xBB\xBFXint a;\r\n"},
      {"cr.asm", "NOP\rRET\r", "XNOP\rRET\r"},
      {"noend.asm", "NOP", "XNOP"},
      // Characters the text control treats specially stay as they were: a
      // non-breaking space and a line separator (U+2028).
      {"nbsp.asm", "NOP\xC2\xA0; \xE5\xBB\xB6\r\n", "XNOP\xC2\xA0; \xE5\xBB\xB6\r\n"},
      {"lsep.c",
       "a\xE2\x80\xA8"
       "b\n",
       "Xa\xE2\x80\xA8"
       "b\n"},
  };
  for (const TCase& c : cases) {
    const QString path = b.WriteFile(QString::fromLatin1(c.Name), c.Bytes);
    TWinSourceFile* editor = b.Form->OpenSourceFile(path);
    QVERIFY(!editor->IsReadOnly());
    Type(editor, QStringLiteral("X"));
    QVERIFY(editor->Save());
    QCOMPARE(ReadAll(path), c.Saved);
    QVERIFY(!editor->Modified());
  }
  // A GBK file edited with Chinese text stays GBK.
  TWinSourceFile* gbk = b.Form->OpenSourceFile(b.Dir.filePath(QStringLiteral("gbk.asm")));
  gbk->Editor()->moveCursor(QTextCursor::End);
  Type(gbk, QStringLiteral("; 延时"));
  QVERIFY(gbk->Save());
  QCOMPARE(ReadAll(gbk->FileName()), "XNOP ;" + GbkLine + "\r\nRET\r\n; " + GbkLine);
}

void SourceEditorTest::newFilesTakeTheSettingsCharacterSet() {
  test::TFrameBench b;
  for (int encoding : {0, 1}) {
    b.Form->Option().EditorEncoding = static_cast<uint8_t>(encoding);
    b.A("AFileNew")->trigger();
    auto* editor = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
    QVERIFY(editor && editor->NeverSaved());
    QVERIFY(editor->FileName().endsWith(QStringLiteral("Untitled.asm")));
    Type(editor, QStringLiteral("; 延时\n"));
    const QString path = b.Dir.filePath(QStringLiteral("new%1.asm").arg(encoding));
    editor->ChooseSaveFile = [&](const QString&) { return path; };
    QVERIFY(editor->Save());  // a new file goes through Save as
    const QByteArray comment = encoding == 0 ? GbkLine : QByteArray("\xE5\xBB\xB6\xE6\x97\xB6");
    const QByteArray end = NativeLineEnd() == TLineEnd::CrLf ? "\r\n" : "\n";
    QCOMPARE(ReadAll(path), "; " + comment + end);
    QCOMPARE(editor->FileName(), path);
    QVERIFY(!editor->NeverSaved());
    // Saved under a name of its own, it enters the recent files; the made-up
    // name never did.
    QVERIFY(b.Form->RecentFiles().contains(path));
    QVERIFY(!b.Form->RecentFiles().contains(QDir::current().filePath(QStringLiteral("Untitled.asm"))));
  }
  // A file holding only ASCII takes the settings' character set for the
  // Chinese text typed into it.
  b.Form->Option().EditorEncoding = 1;
  const QString ascii = b.WriteFile(QStringLiteral("ascii.asm"), "NOP\r\n");
  TWinSourceFile* editor = b.Form->OpenSourceFile(ascii);
  QCOMPARE(editor->Format().Encoding, TSourceEncoding::Utf8);
  Type(editor, QStringLiteral("; 延时"));
  QVERIFY(editor->Save());
  QCOMPARE(ReadAll(ascii), QByteArray("; \xE5\xBB\xB6\xE6\x97\xB6NOP\r\n"));
}

void SourceEditorTest::aCharacterGbkCannotHoldAsksForUtf8() {
  test::TFrameBench b;
  const QString path = b.WriteFile(QStringLiteral("g.asm"), "NOP ;" + GbkLine + "\r\n");
  TWinSourceFile* editor = b.Form->OpenSourceFile(path);
  Type(editor, QStringLiteral("; 😀\r"));
  b.Host.QueueAnswer(TAnswer::No);
  QVERIFY(!editor->Save());
  QCOMPARE(ReadAll(path), "NOP ;" + GbkLine + "\r\n");  // untouched
  QVERIFY(editor->Modified());
  QVERIFY(b.Host.Transcript().last().contains(QStringLiteral("“😀”")));
  b.Host.QueueAnswer(TAnswer::Yes);
  QVERIFY(editor->Save());
  QCOMPARE(editor->Format().Encoding, TSourceEncoding::Utf8);
  QCOMPARE(ReadAll(path), QByteArray("; \xF0\x9F\x98\x80\r\nNOP ;\xE5\xBB\xB6\xE6\x97\xB6\r\n"));
}

void SourceEditorTest::filesThatCannotBeShownWholeAreReadOnly() {
  test::TFrameBench b;
  // Larger than the limit of text files: refused with its name and size.
  const QString big = b.Dir.filePath(QStringLiteral("big.lst"));
  {
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(static_cast<qint64>(MaxTextFileSize) + 1));
  }
  TWinSourceFile* editor = b.Form->OpenSourceFile(big);
  QVERIFY(editor->Editor()->toPlainText().isEmpty());
  QVERIFY(editor->IsReadOnly());
  QCOMPARE(b.Host.Transcript().last(),
           QString::fromStdString(FileTooLargeMessage(big.toStdString(), MaxTextFileSize + 1)));
  QVERIFY(b.Host.Transcript().last().contains(QStringLiteral("16777217")));
  QVERIFY(editor->windowTitle().endsWith(QStringLiteral("[只读]")));
  QVERIFY(!editor->Save());
  QCOMPARE(QFileInfo(big).size(), static_cast<qint64>(MaxTextFileSize) + 1);

  // Bytes neither UTF-8 nor GBK: shown, but never written back.
  const QString odd = b.WriteFile(QStringLiteral("odd.asm"), "NOP ;\xFF\xFE\r\n");
  editor = b.Form->OpenSourceFile(odd);
  QVERIFY(editor->IsReadOnly());
  QVERIFY(b.Host.Transcript().last().contains(QStringLiteral("只读")));
  QVERIFY(editor->Editor()->toPlainText().startsWith(QStringLiteral("NOP ;")));

  // A write-protected file is shown read-only, and a file protected after
  // it was opened is not replaced by the save (the save says it failed).
  const QString locked = b.WriteFile(QStringLiteral("locked.asm"), "NOP\n");
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  editor = b.Form->OpenSourceFile(locked);
  QVERIFY(editor->IsReadOnly());
  QVERIFY(editor->windowTitle().endsWith(QStringLiteral("[只读]")));
  const QString later = b.WriteFile(QStringLiteral("later.asm"), "NOP\n");
  editor = b.Form->OpenSourceFile(later);
  QVERIFY(!editor->IsReadOnly());
  Type(editor, QStringLiteral("X"));
  QFile::setPermissions(later, QFileDevice::ReadOwner);
  QVERIFY(!editor->Save());
  QCOMPARE(b.Host.Transcript().last(), QStringLiteral("不能保存文件：") + later);
  QCOMPARE(ReadAll(later), QByteArray("NOP\n"));
  QVERIFY(editor->Modified());
  editor->SetModified(false);

  // A file that does not exist yet is an empty editor that may create it.
  const QString fresh = b.Dir.filePath(QStringLiteral("fresh.asm"));
  editor = b.Form->OpenSourceFile(fresh);
  QVERIFY(!editor->IsReadOnly());
  QCOMPARE(b.Host.Transcript().last(), QStringLiteral("不能打开文件：") + fresh);
  Type(editor, QStringLiteral("NOP"));
  QVERIFY(editor->Save());
  QCOMPARE(ReadAll(fresh), QByteArray("NOP"));
}

void SourceEditorTest::saveAsAndTheOverwriteQuestion() {
  test::TFrameBench b;
  const QString path = b.WriteFile(QStringLiteral("myUntitled.asm"), "NOP\n");
  const QString other = b.WriteFile(QStringLiteral("other.asm"), "OLD\n");
  TWinSourceFile* editor = b.Form->OpenSourceFile(path);
  Type(editor, QStringLiteral("X"));
  // A name that merely contains "Untitled.asm" goes through Save as.
  QStringList asked;
  editor->ChooseSaveFile = [&](const QString& current) {
    asked << current;
    return other;
  };
  b.Host.QueueAnswer(TAnswer::No);  // do not overwrite
  QVERIFY(!editor->Save());
  QCOMPARE(asked, QStringList({path}));
  QCOMPARE(b.Host.Transcript().last(), QStringLiteral("文件已存在，要覆盖(%1)吗？").arg(other));
  QCOMPARE(ReadAll(other), QByteArray("OLD\n"));
  b.Host.QueueAnswer(TAnswer::Yes);
  QVERIFY(editor->Save());
  QCOMPARE(ReadAll(other), QByteArray("XNOP\n"));
  QCOMPARE(editor->FileName(), other);
  QCOMPARE(editor->windowTitle(), other);
  QVERIFY(b.Form->RecentFiles().contains(other));
  // Now named other.asm, Save writes there without asking.
  Type(editor, QStringLiteral("Y"));
  b.Host.ClearTranscript();
  b.A("AFileNew")->trigger();  // (another window in front does not matter)
  QVERIFY(editor->Save());
  QVERIFY(b.Host.Transcript().isEmpty());
  QCOMPARE(ReadAll(other), QByteArray("XYNOP\n"));
}

void SourceEditorTest::saveQuestionOnCloseAndReload() {
  test::TFrameBench b;
  const QString path = b.WriteFile(QStringLiteral("q.asm"), "NOP\n");
  TWinSourceFile* editor = b.Form->OpenSourceFile(path);
  Type(editor, QStringLiteral("X"));
  QCOMPARE(b.Form->StatusText(1), QStringLiteral("已修改"));

  // Cancel keeps the window with its text.
  b.Host.QueueAnswer(TAnswer::Cancel);
  editor->Frame()->close();
  QCOMPARE(b.Form->ChildWindows().size(), 1);
  QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("XNOP\n"));

  // Reload: Cancel keeps the text, No reads the file again.
  b.Host.QueueAnswer(TAnswer::Cancel);
  editor->findChild<QAction*>(QStringLiteral("AEditRrfresh"))->trigger();
  QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("XNOP\n"));
  b.Host.QueueAnswer(TAnswer::No);
  editor->findChild<QAction*>(QStringLiteral("AEditRrfresh"))->trigger();
  QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("NOP\n"));
  QVERIFY(!editor->Modified());

  // Yes on a file that must go through Save as, and Save as cancelled: the
  // text is not lost, the window stays.
  b.A("AFileNew")->trigger();
  auto* fresh = qobject_cast<TWinSourceFile*>(b.Form->ActiveChild());
  Type(fresh, QStringLiteral("MOV A,#1"));
  fresh->ChooseSaveFile = [](const QString&) { return QString(); };
  b.Host.QueueAnswer(TAnswer::Yes);
  fresh->Frame()->close();
  QVERIFY(b.Form->ChildWindows().contains(fresh));

  // Yes with a save that fails (the file's folder is gone): told why, and
  // the window stays with its text.
  QVERIFY(QDir(b.Dir.path()).mkdir(QStringLiteral("gone")));
  const QString lost = b.WriteFile(QStringLiteral("gone/l.asm"), "NOP\n");
  TWinSourceFile* orphan = b.Form->OpenSourceFile(lost);
  Type(orphan, QStringLiteral("X"));
  QVERIFY(QDir(b.Dir.filePath(QStringLiteral("gone"))).removeRecursively());
  b.Host.QueueAnswer(TAnswer::Yes);
  orphan->Frame()->close();
  QVERIFY(b.Form->ChildWindows().contains(orphan));
  QCOMPARE(b.Host.Transcript().last(), QStringLiteral("不能保存文件：") + lost);
  QCOMPARE(orphan->Editor()->toPlainText(), QStringLiteral("XNOP\n"));
  QVERIFY(orphan->Modified());
  b.Host.QueueAnswer(TAnswer::No);
  orphan->Frame()->close();
  QTRY_VERIFY(!b.Form->ChildWindows().contains(orphan));
  b.Form->MdiArea()->setActiveSubWindow(fresh->Frame());

  // No closes it, drops the change, and the status bar forgets the mark.
  QCOMPARE(b.Form->StatusText(1), QStringLiteral("已修改"));
  b.Host.QueueAnswer(TAnswer::No);
  fresh->Frame()->close();
  QTRY_VERIFY(!b.Form->ChildWindows().contains(fresh));
  QCOMPARE(b.Form->StatusText(1), QString());
  QCOMPARE(ReadAll(path), QByteArray("NOP\n"));
}

void SourceEditorTest::findAndFindNext() {
  test::TFrameBench b;
  TWinSourceFile* editor =
      b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("f.asm"), "LOOP: NOP\nloop2: nop\nJMP LOOP\n"));
  TDlgFindText* dlg = TDlgFindText::Shared(b.Form.get());
  QCOMPARE(dlg->windowTitle(), QStringLiteral("查找字符串"));
  WhileModal(*dlg, [&] {
    dlg->EFindText->setText(QStringLiteral("loop"));
    dlg->BtnOK->click();
  });
  editor->findChild<QAction*>(QStringLiteral("ASearchFind"))->trigger();
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 0);
  QCOMPARE(Selected(editor), QStringLiteral("LOOP"));
  // Find next continues behind the found text; F3 in the text is find next
  // (not the frame's load-module command).
  editor->findChild<QAction*>(QStringLiteral("ASearchFindNext"))->trigger();
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 10);
  int loads = 0;
  b.Form->ChooseModuleFile = [&] {
    ++loads;
    return QString();
  };
  Activate(b.Form.get());
  editor->Editor()->setFocus();
  QTest::keyClick(editor->Editor(), Qt::Key_F3);
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 25);
  QCOMPARE(loads, 0);
  // At the last occurrence nothing is found and the selection stays.
  QVERIFY(!editor->FindNext());
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 25);
  QCOMPARE(Selected(editor), QStringLiteral("LOOP"));

  // The dialog keeps its contents; whole word and match case.
  WhileModal(*dlg, [&] {
    QCOMPARE(dlg->EFindText->text(), QStringLiteral("loop"));
    dlg->CBWholeWord->setChecked(true);
    dlg->BtnOK->click();
  });
  editor->Editor()->moveCursor(QTextCursor::Start);
  editor->Find();
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 0);
  QVERIFY(editor->FindNext());
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 25);  // "loop2" skipped
  dlg->CBWholeWord->setChecked(false);
  dlg->CBMatchCase->setChecked(true);
  editor->Editor()->moveCursor(QTextCursor::Start);
  QVERIFY(editor->FindNext());
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 10);
  // Cancel finds nothing.
  editor->Editor()->moveCursor(QTextCursor::Start);
  WhileModal(*dlg, [&] { dlg->BtnCancel->click(); });
  editor->Find();
  QVERIFY(!editor->Editor()->textCursor().hasSelection());
  // F3 outside the text is still the frame's.
  b.Form->ShowView(TViewKind::Stack);
  Activate(b.Form.get());
  b.Form->MdiArea()->setFocus();
  QTest::keyClick(b.Form->MdiArea(), Qt::Key_F3);
  QCOMPARE(loads, 1);
}

void SourceEditorTest::goToLine() {
  test::TFrameBench b;
  TWinSourceFile* editor = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("g.asm"), "first\nsecond\nthird"));
  TDlgInputLine* dlg = TDlgInputLine::Shared(b.Form.get());
  QCOMPARE(dlg->windowTitle(), QStringLiteral("参数对话框"));
  QCOMPARE(dlg->SELine->value(), 1);
  WhileModal(*dlg, [&] {
    dlg->SELine->setValue(2);
    dlg->BtnOK->click();
  });
  editor->findChild<QAction*>(QStringLiteral("ASearchGoToLine"))->trigger();
  QCOMPARE(Selected(editor), QStringLiteral("second"));
  // The caret stands at the start of the selected line.
  QCOMPARE(editor->Editor()->textCursor().position(), 6);
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  2，列:  1"));
  // Line 1 selects the first line, caret at line 1, column 1.
  editor->GoToLine(0);
  QCOMPARE(Selected(editor), QStringLiteral("first"));
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  1，列:  1"));
  // The request of the message window selects once the current command has
  // returned.
  editor->PostSelectLine(3);
  QCOMPARE(Selected(editor), QStringLiteral("first"));
  QTRY_COMPARE(Selected(editor), QStringLiteral("third"));
  // Beyond the last line: the last line.
  WhileModal(*dlg, [&] {
    QCOMPARE(dlg->SELine->value(), 2);  // the last value stays
    QVERIFY(dlg->SELine->maximum() >= 10000);
    dlg->SELine->setValue(9999);
    dlg->BtnOK->click();
  });
  editor->GoToLineDialog();
  QCOMPARE(Selected(editor), QStringLiteral("third"));
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  3，列:  1"));
  // Find next after a go to line starts behind the selected line.
  TDlgFindText* find = TDlgFindText::Shared(b.Form.get());
  find->EFindText->setText(QStringLiteral("i"));
  editor->GoToLine(0);
  QVERIFY(editor->FindNext());
  QCOMPARE(editor->Editor()->textCursor().selectionStart(), 15);  // in "third", not "first"
}

void SourceEditorTest::fontAppliesToFilesOpenedLater() {
  test::TFrameBench b;
  const QString a = b.WriteFile(QStringLiteral("a.asm"), "NOP\n");
  const QString c = b.WriteFile(QStringLiteral("c.asm"), "NOP\n");
  TWinSourceFile* first = b.Form->OpenSourceFile(a);
  const QFont before = first->Editor()->font();
  // The default: a fixed-pitch font.
  QVERIFY(QFontInfo(before).fixedPitch());
  TWinSourceFile* other = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("b.asm"), "NOP\n"));
  QFont chosen(QStringLiteral("WenQuanYi Micro Hei"), 15);
  chosen.setBold(true);
  first->ChooseFont = [&](const QFont&) { return std::optional<QFont>(chosen); };
  first->findChild<QAction*>(QStringLiteral("AEditFont"))->trigger();
  QCOMPARE(first->Editor()->font().pointSize(), 15);
  const TEditorFont& stored = b.Form->Option().EditorFont;
  QCOMPARE(stored.Name, std::string("WenQuanYi Micro Hei"));
  QCOMPARE(stored.Size, 15);
  QCOMPARE(stored.Style, uint8_t(1));
  QCOMPARE(stored.Pitch, uint8_t(QFontInfo(chosen).fixedPitch() ? 1 : 2));
  // Not the editors already open, nor a new file; files opened later.
  QCOMPARE(other->Editor()->font(), before);
  b.A("AFileNew")->trigger();
  QCOMPARE(qobject_cast<TWinSourceFile*>(b.Form->ActiveChild())->Editor()->font().pointSize(), before.pointSize());
  TWinSourceFile* later = b.Form->OpenSourceFile(c);
  QCOMPARE(later->Editor()->font().pointSize(), 15);
  QVERIFY(later->Editor()->font().bold());
  // And in later runs.
  b.Restart();
  TWinSourceFile* reopened = b.Form->OpenSourceFile(c);
  QCOMPARE(reopened->Editor()->font().pointSize(), 15);
  // A name longer than the settings hold is cut to 32 characters.
  const QString longName = QStringLiteral("Font Family Name Of Forty Characters ..");
  reopened->ChooseFont = [&](const QFont&) { return std::optional<QFont>(QFont(longName, 12)); };
  reopened->ChooseEditorFont();
  QCOMPARE(QString::fromStdString(b.Form->Option().EditorFont.Name), longName.left(32));
  // A fixed-pitch family is stored as one, asked for so or not.
  reopened->ChooseFont = [&](const QFont&) {
    return std::optional<QFont>(QFont(QStringLiteral("DejaVu Sans Mono"), 12));
  };
  reopened->ChooseEditorFont();
  QCOMPARE(b.Form->Option().EditorFont.Pitch, uint8_t(1));
}

void SourceEditorTest::statusBarModifiedMarkAndCaption() {
  test::TFrameBench b;
  const QString path = b.WriteFile(QStringLiteral("s.asm"), "NOP\nRET\n");
  TWinSourceFile* editor = b.Form->OpenSourceFile(path);
  QCOMPARE(editor->windowTitle(), path);
  QCOMPARE(b.Form->StatusText(1), QString());
  QVERIFY(!editor->findChild<QAction*>(QStringLiteral("AFileSave"))->isEnabled());
  editor->Editor()->moveCursor(QTextCursor::Down);
  Type(editor, QStringLiteral("  "));
  QCOMPARE(b.Form->StatusText(0), QStringLiteral("行:  2，列:  3"));
  QCOMPARE(b.Form->StatusText(1), QStringLiteral("已修改"));
  QCOMPARE(editor->windowTitle(), path + QStringLiteral(" *"));
  QCOMPARE(editor->Frame()->windowTitle(), path + QStringLiteral(" *"));
  QVERIFY(editor->findChild<QAction*>(QStringLiteral("AFileSave"))->isEnabled());
  // Ctrl+S in the text saves.
  Activate(b.Form.get());
  QTest::keyClick(editor->Editor(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadAll(path), QByteArray("NOP\n  RET\n"));
  QCOMPARE(editor->windowTitle(), path);
  QCOMPARE(b.Form->StatusText(1), QString());
  // Undo and redo through the actions.
  QAction* undo = editor->findChild<QAction*>(QStringLiteral("AEditUndo"));
  QAction* redo = editor->findChild<QAction*>(QStringLiteral("AEditRedo"));
  QVERIFY(undo->isEnabled());
  QVERIFY(!redo->isEnabled());
  undo->trigger();
  QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("NOP\nRET\n"));
  QVERIFY(redo->isEnabled());
  redo->trigger();
  QCOMPARE(editor->Editor()->toPlainText(), QStringLiteral("NOP\n  RET\n"));
  // Paste follows the clipboard.
  QApplication::clipboard()->setText(QStringLiteral("MOV A,#1"));
  QVERIFY(editor->findChild<QAction*>(QStringLiteral("AEditPast"))->isEnabled());
  QApplication::clipboard()->clear();
  QVERIFY(!editor->findChild<QAction*>(QStringLiteral("AEditPast"))->isEnabled());
  // Copy and cut follow the selection.
  QVERIFY(!editor->findChild<QAction*>(QStringLiteral("AEditCopy"))->isEnabled());
  editor->GoToLine(0);
  QVERIFY(editor->findChild<QAction*>(QStringLiteral("AEditCopy"))->isEnabled());
  QVERIFY(editor->findChild<QAction*>(QStringLiteral("AEditCut"))->isEnabled());
}

void SourceEditorTest::highlightingAndLineNumbers() {
  test::TFrameBench b;
  TWinSourceFile* asmEditor = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("h.asm"), "LOOP: MOV A,#12H ; c\n"));
  QCOMPARE(asmEditor->Highlighter()->Language(), TSyntaxLanguage::Asm);
  const QTextBlock block = asmEditor->Editor()->document()->firstBlock();
  auto formatAt = [&](int position) {
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
      if (position >= r.start && position < r.start + r.length) return r.format;
    return QTextCharFormat();
  };
  QCOMPARE(formatAt(6).foreground(), TSourceHighlighter::Format(TSyntaxKind::Mnemonic).foreground());
  QCOMPARE(formatAt(13).foreground(), TSourceHighlighter::Format(TSyntaxKind::Number).foreground());
  QVERIFY(formatAt(18).fontItalic());
  TWinSourceFile* cEditor = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("h.c"), "/* a\n b */ int x;\n"));
  QCOMPARE(cEditor->Highlighter()->Language(), TSyntaxLanguage::C);
  TWinSourceFile* map = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("h.m51"), "MOV\n"));
  QCOMPARE(map->Highlighter()->Language(), TSyntaxLanguage::None);
  // The line-number margin grows with the line count.
  const int narrow = asmEditor->Editor()->LineNumberWidth();
  asmEditor->Editor()->setPlainText(QString(QStringLiteral("NOP\n")).repeated(12000));
  QVERIFY(asmEditor->Editor()->LineNumberWidth() > narrow);
  QCOMPARE(asmEditor->Editor()->LineNumberArea()->width(), asmEditor->Editor()->LineNumberWidth());
}

void SourceEditorTest::menusShortcutsAndAccessibleNames() {
  test::TFrameBench b;
  TWinSourceFile* editor = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("m.asm"), "NOP\n"));
  QCOMPARE(Entries(editor->EditMenu()),
           QStringList({"AEditUndo", "AEditRedo", "-", "AEditCut", "AEditCopy", "AEditPast", "-", "ASearchFind",
                        "ASearchFindNext", "-", "ASearchGoToLine", "-", "AEditFont", "AEditRrfresh"}));
  QCOMPARE(Entries(editor->PopupMenu()),
           QStringList({"AEditUndo", "AEditRedo", "-", "AEditCut", "AEditCopy", "AEditPast", "-", "ASearchFind",
                        "ASearchFindNext", "-", "ASearchGoToLine", "-", "AEditRrfresh"}));
  QCOMPARE(Entries(editor->FileMenu()).mid(0, 11),
           QStringList({"AFileNew", "AFileOpen", "AFileClose", "AFileSave", "AFileSaveAs", "-", "AFileOutList",
                        "AFileSaveROM", "AFileSaveRAM", "-", "AFileExit"}));
  struct TRow {
    const char *Name, *Caption, *Key;
  };
  const TRow rows[] = {
      {"AEditUndo", "取消操作(&U)", "Ctrl+Z"},
      {"AEditCut", "剪切(&T)", "Ctrl+X"},
      {"AEditCopy", "复制(&C)", "Ctrl+C"},
      {"AEditPast", "粘贴(&P)", "Ctrl+V"},
      {"ASearchFind", "查找(&S)...", "Ctrl+F"},
      {"ASearchFindNext", "查找下一个", "Ctrl+L"},
      {"ASearchGoToLine", "跳到行...", "Ctrl+G"},
      {"AFileSave", "存储(&S)", "Ctrl+S"},
      {"AFileSaveAs", "另存为(&A)...", ""},
      {"AEditRrfresh", "刷新 (&R)", ""},
      {"AEditFont", "字体(&F)", ""},
  };
  for (const TRow& r : rows) {
    auto* a = editor->findChild<QAction*>(QString::fromLatin1(r.Name));
    QVERIFY2(a, r.Name);
    QCOMPARE(a->text(), QString::fromUtf8(r.Caption));
    QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(r.Key)));
  }
  // Two editors: each one's Ctrl+G acts in that editor only.
  Activate(b.Form.get());
  TWinSourceFile* second = b.Form->OpenSourceFile(b.WriteFile(QStringLiteral("n.asm"), "A\nB\n"));
  TDlgInputLine* lines = TDlgInputLine::Shared(b.Form.get());
  WhileModal(*lines, [&] {
    lines->SELine->setValue(2);
    lines->BtnOK->click();
  });
  QTest::keyClick(second->Editor(), Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(Selected(second), QStringLiteral("B"));
  QVERIFY(!editor->Editor()->textCursor().hasSelection());

  // The dialogs' own texts.
  TDlgFindText* find = TDlgFindText::Shared(b.Form.get());
  QCOMPARE(find->findChild<QLabel*>()->text(), QStringLiteral("输入要查找的字符串："));
  QCOMPARE(find->CBWholeWord->text(), QStringLiteral("Whole Word"));
  QCOMPARE(find->CBMatchCase->text(), QStringLiteral("Match Case"));
  QCOMPARE(find->BtnOK->text(), QStringLiteral("&OK"));
  QVERIFY(find->BtnOK->isDefault());
  QCOMPARE(find->BtnCancel->text(), QStringLiteral("&Cancel"));
  QCOMPARE(lines->findChild<QLabel*>()->text(), QStringLiteral("输入跳转行："));
  QCOMPARE(lines->SELine->minimum(), 1);
  QCOMPARE(lines->BtnOK->text(), QStringLiteral("&OK"));
  QCOMPARE(lines->BtnCancel->text(), QStringLiteral("&Cancel"));

  QVERIFY(!editor->Editor()->accessibleName().isEmpty());
  QVERIFY(!editor->Editor()->LineNumberArea()->accessibleName().isEmpty());
  for (QDialog* dlg : {static_cast<QDialog*>(TDlgFindText::Shared(b.Form.get())),
                       static_cast<QDialog*>(TDlgInputLine::Shared(b.Form.get()))})
    for (QWidget* w : dlg->findChildren<QWidget*>())
      if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w))
        if (!qobject_cast<QSpinBox*>(w->parentWidget()))
          QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
}

int main(int argc, char** argv) { return wb51::test::RunFrameTest<SourceEditorTest>(argc, argv); }

#include "SourceEditorTest.moc"
