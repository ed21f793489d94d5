/*
 * Implements a source editor child window around a QPlainTextEdit. The constructor builds File and
 * Edit menus for merging, mixing the main form's shared actions with its own save actions. It ties
 * the document's modified flag to the save action and the status bar. Load, Save and SaveAs pass
 * new names through SetFileName, which also records the recent file. CloseQuery asks before
 * changes are discarded.
 */
#include "shell/WinSrcFile.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVBoxLayout>

#include "common/Host.h"
#include "shell/MainForm.h"

namespace wb51 {

namespace {

// Sources are UTF-8 or, as written by older tools, GBK.
QString DecodeSource(const QByteArray& bytes) {
  // A stateless decoder makes hasError describe this whole buffer. Any invalid UTF-8 falls to
  // GB18030. If that encoding is not available, Latin-1 maps each byte to one character so no byte
  // is dropped.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder gbk("GB18030");
  if (gbk.isValid()) return gbk.decode(bytes);
  return QString::fromLatin1(bytes);
}

}  // namespace

TWinSourceFile::TWinSourceFile(TMainForm& main) : TMdiChild(main, std::nullopt), Main(main) {
  setObjectName(QStringLiteral("WinSourceFile"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Edit = new QPlainTextEdit(this);
  Edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(Edit);
  // Focusing the window puts the caret in the editor.
  setFocusProxy(Edit);

  AFileSave = new QAction(QStringLiteral("存储(&S)"), this);
  AFileSave->setObjectName(QStringLiteral("AFileSave"));
  connect(AFileSave, &QAction::triggered, this, [this] { Save(); });
  AFileSaveAs = new QAction(QStringLiteral("另存为(&A)..."), this);
  AFileSaveAs->setObjectName(QStringLiteral("AFileSaveAs"));
  connect(AFileSaveAs, &QAction::triggered, this, [this] { SaveAs(); });

  MenuFile = new QMenu(QStringLiteral("文件(&F)"), this);
  MenuFile->setObjectName(QStringLiteral("MenuSrcFile"));
  MenuFile->addAction(main.Action("AFileNew"));
  MenuFile->addAction(main.Action("AFileOpen"));
  MenuFile->addAction(main.Action("AFileClose"));
  MenuFile->addAction(AFileSave);
  MenuFile->addAction(AFileSaveAs);
  MenuFile->addSeparator();
  MenuFile->addAction(main.Action("AFileOutList"));
  MenuFile->addAction(main.Action("AFileSaveROM"));
  MenuFile->addAction(main.Action("AFileSaveRAM"));
  MenuFile->addSeparator();
  MenuFile->addAction(main.Action("AFileExit"));
  // Appends the same recent-file entries after AFileExit, so this menu lists them like the
  // frame's.
  main.AttachRecentFiles(MenuFile);

  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuSrcEdit"));
  QAction* undo = MenuEdit->addAction(QStringLiteral("取消操作(&U)"), Edit, &QPlainTextEdit::undo);
  undo->setObjectName(QStringLiteral("AEditUndo"));
  MenuEdit->addSeparator();
  MenuEdit->addAction(QStringLiteral("剪切(&T)"), Edit, &QPlainTextEdit::cut)
      ->setObjectName(QStringLiteral("AEditCut"));
  MenuEdit->addAction(QStringLiteral("复制(&C)"), Edit, &QPlainTextEdit::copy)
      ->setObjectName(QStringLiteral("AEditCopy"));
  MenuEdit->addAction(QStringLiteral("粘贴(&P)"), Edit, &QPlainTextEdit::paste)
      ->setObjectName(QStringLiteral("AEditPast"));

  connect(Edit, &QPlainTextEdit::cursorPositionChanged, this, &TWinSourceFile::ShowStatus);
  connect(Edit->document(), &QTextDocument::modificationChanged, this, &TWinSourceFile::ShowStatus);
  connect(Edit->document(), &QTextDocument::modificationChanged, AFileSave, &QAction::setEnabled);
  AFileSave->setEnabled(false);
}

bool TWinSourceFile::Load(const QString& path) {
  // The name is set before reading, so a failed open still leaves the path in the caption and the
  // recent list.
  SetFileName(path);
  QFile file(path);
  bool ok = file.open(QIODevice::ReadOnly);
  Edit->setPlainText(ok ? DecodeSource(file.readAll()) : QString());
  // Loaded text counts as unmodified, which also leaves Save disabled.
  SetModified(false);
  if (!ok) Main.Host().ShowMessage(("不能打开文件：" + path).toStdString());
  ShowStatus();
  return ok;
}

void TWinSourceFile::SetFileName(const QString& path) {
  Name = path;
  setWindowTitle(path);
  Main.AddRecentFile(path);
}

bool TWinSourceFile::Modified() const { return Edit->document()->isModified(); }

void TWinSourceFile::SetModified(bool modified) { Edit->document()->setModified(modified); }

bool TWinSourceFile::WriteTo(const QString& path) {
  QFile file(path);
  // The text is always written as UTF-8, so a GBK source is converted on its first save. Truncate
  // drops any longer old contents.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Edit->toPlainText().toUtf8()) < 0 ||
      !file.flush()) {
    Main.Host().ShowMessage(("不能保存文件：" + path).toStdString());
    return false;
  }
  return true;
}

// A containment test, so any path holding "Untitled.asm", such as one in another folder, counts as
// untitled.
bool TWinSourceFile::IsUntitled() const { return Name.contains(QStringLiteral("Untitled.asm")); }

bool TWinSourceFile::Save() {
  if (IsUntitled()) return SaveAs();
  if (!WriteTo(Name)) return false;
  SetModified(false);
  return true;
}

bool TWinSourceFile::SaveAs() {
  // The dialog starts at the current name. A cancelled dialog returns an empty path and nothing is
  // written.
  const QString path = QFileDialog::getSaveFileName(this, QString(), Name, QStringLiteral("*.asm;;*.plm;;*.c;;*.*"));
  if (path.isEmpty() || !WriteTo(path)) return false;
  // The name changes only after a successful write, so a failed write keeps the old name.
  SetFileName(path);
  SetModified(false);
  return true;
}

QList<TMenuGroup> TWinSourceFile::MergeMenus() const { return {{MenuGroupFile, MenuFile}, {MenuGroupEdit, MenuEdit}}; }

bool TWinSourceFile::CloseQuery() {
  if (!Modified()) return true;
  const QString question = QStringLiteral("文件(%1)已修改，要保存吗？").arg(Name);
  switch (Main.Host().AskYesNoCancel(question.toStdString())) {
    case TAnswer::Yes: {
      // A cancelled save-as still lets the window close; a failed write keeps it.
      if (IsUntitled()) {
        SaveAs();
        return true;
      }
      return Save();
    }
    case TAnswer::No:
      return true;
    case TAnswer::Cancel:
      return false;
  }
  // Reached only for a value outside the three answers, which is treated as cancel.
  return false;
}

void TWinSourceFile::ShowStatus() {
  // Only the active child writes the status bar, so edits in a background editor never overwrite
  // another window's status.
  if (Main.ActiveChild() != this) return;
  const QTextCursor c = Edit->textCursor();
  Main.SetStatusText(0, QString::asprintf("行:%3d，列:%3d", c.blockNumber() + 1, c.positionInBlock() + 1));
  Main.SetStatusText(1, Modified() ? QStringLiteral("已修改") : QString());
}

}  // namespace wb51
