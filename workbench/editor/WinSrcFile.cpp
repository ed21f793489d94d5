/*
 * An MDI child that edits one source file in a TSourceEdit. Load reads the bytes and lets
 * DecodeSource choose the character set and line end, which are kept in FileFormat. It opens the
 * window read-only when the file cannot be shown whole or cannot be replaced. WriteTo encodes the
 * text back in that same FileFormat and writes it atomically, offering a switch to UTF-8 when GBK
 * lacks a character. The document's modified flag drives the caption, the Save action and the
 * status text, and every position used for searching and line jumps comes from DocumentText, whose
 * characters match cursor positions.
 */
#include "editor/WinSrcFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "common/ControlChars.h"
#include "common/FileBytes.h"
#include "common/GbkText.h"
#include "common/Host.h"
#include "editor/DlgFindText.h"
#include "editor/EditorSearchModel.h"
#include "editor/SourceEdit.h"
#include "editor/SourceHighlighter.h"
#include "editor/SourceSyntaxModel.h"
#include "project/AtomicFile.h"
#include "project/Option.h"

namespace wb51 {

namespace {

// A UTF-16 view of the string's own buffer, sized in UTF-16 units; it stays valid only while that
// QString lives unchanged.
std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// The text as the document holds it, character for character, with '\n'
// between the lines. toPlainText would also turn non-breaking spaces into
// blanks and line separators (U+2028) into line breaks: a save would change
// what the user never touched, and positions would no longer be the
// cursor's.
QString DocumentText(const QTextDocument* document) {
  QString text = document->toRawText();
  // toRawText separates blocks with U+2029, and only those separators become '\n', so each
  // character keeps the position it has in the document.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

// Style bits of the settings' editor font.
constexpr uint8_t StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8;

TSourceEncoding NewFileEncoding(const TOption& option) {
  // A setting of 1 means UTF-8; any other value means GBK.
  return option.EditorEncoding == 1 ? TSourceEncoding::Utf8 : TSourceEncoding::Gbk;
}

}  // namespace

TWinSourceFile::TWinSourceFile(IChildHost& host, const TSourceFileContext& context)
    : TMdiChild(host, std::nullopt), Option(context.Option), Host(context.Host) {
  setObjectName(QStringLiteral("WinSourceFile"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Edit = new TSourceEdit(this);
  Edit->setObjectName(QStringLiteral("SourceEdit"));
  Edit->setAccessibleName(QStringLiteral("源程序"));
  Edit->SetEditorFont(DefaultFont());
  Edit->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(Edit);
  setFocusProxy(Edit);
  Syntax = new TSourceHighlighter(Edit->document());
  // Until a file is loaded or started, the format is the one a new file gets: the settings'
  // character set, no mark and the platform's line end.
  FileFormat.Encoding = NewFileEncoding(Option);
  FileFormat.LineEnd = NativeLineEnd();

  CreateActions();
  CreateMenus(context);

  connect(Edit, &QPlainTextEdit::cursorPositionChanged, this, &TWinSourceFile::ShowStatus);
  connect(Edit->document(), &QTextDocument::modificationChanged, this, [this] {
    ShowStatus();
    UpdateCaption();
    UpdateActions();
  });
  connect(Edit, &QPlainTextEdit::undoAvailable, this, [this] { UpdateActions(); });
  connect(Edit, &QPlainTextEdit::redoAvailable, this, [this] { UpdateActions(); });
  connect(Edit, &QPlainTextEdit::copyAvailable, this, [this] { UpdateActions(); });
  // A clipboard change can enable or disable Paste, which depends on canPaste.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
  connect(Edit, &TSourceEdit::FindNextRequested, this, [this] { FindNext(); });
  connect(Edit, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { MenuPopup->popup(Edit->viewport()->mapToGlobal(at)); });

  // Both choosers are replaceable members, and SaveAsResult and ChooseEditorFont call them only
  // when they are set. An empty string returned here means the dialog was cancelled.
  ChooseSaveFile = [this](const QString& current) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The overwrite question is the editor's own, with Yes, No and Cancel.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("asm"));
    dialog.setNameFilters(
        {QStringLiteral("*.asm"), QStringLiteral("*.plm"), QStringLiteral("*.c"), QStringLiteral("*.*")});
    dialog.selectFile(current);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
  ChooseFont = [this](const QFont& current) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, this, QStringLiteral("字体"));
    if (!ok) return std::nullopt;
    return font;
  };
  UpdateCaption();
  UpdateActions();
}

TWinSourceFile::~TWinSourceFile() = default;

// Each action is added to this widget so its shortcut can fire; an empty key leaves the action
// without a shortcut.
QAction* TWinSourceFile::NewAction(const char* name, const char* caption, const QKeySequence& key) {
  auto* action = new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Each editor's shortcuts act in that editor only.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  addAction(action);
  return action;
}

void TWinSourceFile::CreateActions() {
  AEditUndo = NewAction("AEditUndo", "取消操作(&U)", QKeySequence::Undo);
  connect(AEditUndo, &QAction::triggered, Edit, &QPlainTextEdit::undo);
  AEditRedo = NewAction("AEditRedo", "重做(&R)", QKeySequence::Redo);
  connect(AEditRedo, &QAction::triggered, Edit, &QPlainTextEdit::redo);
  AEditCut = NewAction("AEditCut", "剪切(&T)", QKeySequence::Cut);
  connect(AEditCut, &QAction::triggered, Edit, &QPlainTextEdit::cut);
  AEditCopy = NewAction("AEditCopy", "复制(&C)", QKeySequence::Copy);
  connect(AEditCopy, &QAction::triggered, Edit, &QPlainTextEdit::copy);
  AEditPast = NewAction("AEditPast", "粘贴(&P)", QKeySequence::Paste);
  connect(AEditPast, &QAction::triggered, Edit, &QPlainTextEdit::paste);
  ASearchFind = NewAction("ASearchFind", "查找(&S)...", QKeySequence(QStringLiteral("Ctrl+F")));
  connect(ASearchFind, &QAction::triggered, this, &TWinSourceFile::Find);
  ASearchFindNext = NewAction("ASearchFindNext", "查找下一个", QKeySequence(QStringLiteral("Ctrl+L")));
  connect(ASearchFindNext, &QAction::triggered, this, [this] { FindNext(); });
  ASearchGoToLine = NewAction("ASearchGoToLine", "跳到行...", QKeySequence(QStringLiteral("Ctrl+G")));
  connect(ASearchGoToLine, &QAction::triggered, this, &TWinSourceFile::GoToLineDialog);
  AFileSave = NewAction("AFileSave", "存储(&S)", QKeySequence(QStringLiteral("Ctrl+S")));
  connect(AFileSave, &QAction::triggered, this, [this] { Save(); });
  AFileSaveAs = NewAction("AFileSaveAs", "另存为(&A)...");
  connect(AFileSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
  AEditRrfresh = NewAction("AEditRrfresh", "刷新 (&R)");
  connect(AEditRrfresh, &QAction::triggered, this, &TWinSourceFile::Reload);
  AEditFont = NewAction("AEditFont", "字体(&F)");
  connect(AEditFont, &QAction::triggered, this, &TWinSourceFile::ChooseEditorFont);
}

void TWinSourceFile::CreateMenus(const TSourceFileContext& context) {
  MenuFile = new QMenu(QStringLiteral("文件(&F)"), this);
  MenuFile->setObjectName(QStringLiteral("MenuSrcFile"));
  MenuFile->addActions(context.FileCommands);
  MenuFile->addAction(AFileSave);
  MenuFile->addAction(AFileSaveAs);
  MenuFile->addSeparator();
  MenuFile->addActions(context.FileOutputCommands);
  MenuFile->addSeparator();
  if (context.FileExit) MenuFile->addAction(context.FileExit);

  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuSrcEdit"));
  MenuEdit->addActions({AEditUndo, AEditRedo});
  MenuEdit->addSeparator();
  MenuEdit->addActions({AEditCut, AEditCopy, AEditPast});
  MenuEdit->addSeparator();
  MenuEdit->addActions({ASearchFind, ASearchFindNext});
  MenuEdit->addSeparator();
  MenuEdit->addAction(ASearchGoToLine);
  MenuEdit->addSeparator();
  MenuEdit->addActions({AEditFont, AEditRrfresh});

  MenuPopup = new QMenu(this);
  MenuPopup->setObjectName(QStringLiteral("PopupSrcEdit"));
  MenuPopup->addActions({AEditUndo, AEditRedo});
  MenuPopup->addSeparator();
  MenuPopup->addActions({AEditCut, AEditCopy, AEditPast});
  MenuPopup->addSeparator();
  MenuPopup->addActions({ASearchFind, ASearchFindNext});
  MenuPopup->addSeparator();
  MenuPopup->addAction(ASearchGoToLine);
  MenuPopup->addSeparator();
  MenuPopup->addAction(AEditRrfresh);
  // States are refreshed as a menu opens, so they match the editor at that moment.
  for (QMenu* menu : {MenuEdit, MenuPopup}) connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void TWinSourceFile::UpdateActions() {
  // Copy needs only a selection. The editing commands also need a writable editor, and Save needs
  // a modified document.
  const bool writable = !Edit->isReadOnly();
  const bool selection = Edit->textCursor().hasSelection();
  AEditUndo->setEnabled(writable && Edit->document()->isUndoAvailable());
  AEditRedo->setEnabled(writable && Edit->document()->isRedoAvailable());
  AEditCut->setEnabled(writable && selection);
  AEditCopy->setEnabled(selection);
  AEditPast->setEnabled(writable && Edit->canPaste());
  AFileSave->setEnabled(Modified());
}

QFont TWinSourceFile::DefaultFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // Sizes below 10 points are raised to 10.
  if (font.pointSizeF() < 10) font.setPointSizeF(10);
  return font;
}

QFont TWinSourceFile::FontFromSettings(const TEditorFont& setting) {
  // A TEditorFont equal to its default means no font was ever stored, so the built-in default is
  // used.
  if (setting == TEditorFont()) return DefaultFont();
  QFont font(QString::fromStdString(setting.Name));
  // A point size takes precedence; otherwise Height gives a pixel size with its sign ignored, so
  // -16 and 16 both give 16 pixels. Pitch 1 forces fixed pitch; any other value leaves the
  // family's own pitch.
  if (setting.Size > 0)
    font.setPointSize(setting.Size);
  else if (setting.Height != 0)
    font.setPixelSize(std::abs(setting.Height));
  font.setBold(setting.Style & StyleBold);
  font.setItalic(setting.Style & StyleItalic);
  font.setUnderline(setting.Style & StyleUnderline);
  font.setStrikeOut(setting.Style & StyleStrikeOut);
  if (setting.Pitch == 1) font.setFixedPitch(true);
  return font;
}

void TWinSourceFile::ApplySettingsFont() {
  const TEditorFont& setting = Option.EditorFont;
  Edit->SetEditorFont(FontFromSettings(setting));
  // The colour is a Windows COLORREF: 00BBGGRR.
  QPalette palette = Edit->palette();
  const auto c = static_cast<uint32_t>(setting.Color);
  // Example: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
  palette.setColor(QPalette::Text, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  Edit->setPalette(palette);
}

// The language follows the file's extension, so it is derived again on every rename.
void TWinSourceFile::ApplyLanguage() { Syntax->SetLanguage(LanguageOfFile(Name.toStdString())); }

void TWinSourceFile::SetReadOnly(bool readOnly) {
  Edit->setReadOnly(readOnly);
  UpdateCaption();
  UpdateActions();
}

bool TWinSourceFile::IsReadOnly() const { return Edit->isReadOnly(); }

void TWinSourceFile::UpdateCaption() {
  // For example, "main.c * [只读]" for a modified read-only file.
  QString caption = Name;
  if (Modified()) caption += QStringLiteral(" *");
  if (Edit->isReadOnly()) caption += QStringLiteral(" [只读]");
  setWindowTitle(caption);
}

bool TWinSourceFile::Load(const QString& path) {
  // The name is set and read-only is cleared before reading, so even a failed load leaves the
  // window named after the path and writable until the checks below.
  SetFileName(path);
  SetReadOnly(false);
  const TFileText file = ReadTextFile(path.toStdString());
  bool ok = file.Bytes.has_value();
  QString text;
  std::string problem;
  // Three problems are possible: a file too large, a file that cannot be read, and bytes that fit
  // neither character set. Only the last of these still shows the text.
  if (file.TooLarge) {
    problem = file.Error;
  } else if (!ok) {
    problem = "不能打开文件：" + path.toStdString();
  } else {
    const TDecodedSource decoded = DecodeSource(*file.Bytes, NewFileEncoding(Option), NativeLineEnd());
    FileFormat = decoded.Format;
    text = QString::fromStdString(decoded.Text);
    if (decoded.InvalidBytes > 0)
      problem = "文件中有 " + std::to_string(decoded.InvalidBytes) +
                " 个字节既不是 UTF-8 也不是 GBK 字符（显示为 �），为了不改动文件，以只读方式打开：" +
                path.toStdString();
  }
  // After a failure the text is empty. The font and language are applied either way, and the
  // document starts unmodified.
  Edit->setPlainText(text);
  ApplySettingsFont();
  ApplyLanguage();
  SetModified(false);
  // A file that is there but was not shown whole must not be overwritten
  // from this window; one that does not exist yet may be created.
  if (!problem.empty() && (ok || QFileInfo::exists(path))) SetReadOnly(true);
  // A write-protected file is shown read-only (the caption says so) rather
  // than edited to a save that would fail.
  if (ok && !MayReplaceFile(path.toStdString())) SetReadOnly(true);
  ShowStatus();
  if (!problem.empty()) Host.ShowMessage(problem);
  // True when the bytes were read, even if the window ended up read-only.
  return ok;
}

void TWinSourceFile::StartNew(const QString& path) {
  // Untitled is set before SetFileName so that the made-up name emits no FileNamed.
  Untitled = true;
  FileFormat = {NewFileEncoding(Option), false, NativeLineEnd()};
  SetFileName(path);
  SetModified(false);
}

void TWinSourceFile::SetFileName(const QString& path) {
  Name = path;
  UpdateCaption();
  ApplyLanguage();
  // A new file's made-up name is no file of the user's.
  if (!Untitled) emit FileNamed(path);
}

bool TWinSourceFile::Modified() const { return Edit->document()->isModified(); }

void TWinSourceFile::SetModified(bool modified) {
  Edit->document()->setModified(modified);
  UpdateCaption();
  UpdateActions();
}

bool TWinSourceFile::WriteTo(const QString& path) {
  const std::string text = DocumentText(Edit->document()).toStdString();
  std::string unencodable;
  // Encoding can fail only for GBK. If the user agrees, the file switches to UTF-8, and FileFormat
  // keeps UTF-8 for later saves too, even when this write then fails.
  std::optional<std::string> bytes = EncodeSource(text, FileFormat, &unencodable);
  if (!bytes) {
    const QString question = QStringLiteral("文件(%1)是 GBK 编码，其中的字符“%2”GBK 字符集没有，要改用 UTF-8 保存吗？")
                                 .arg(path, QString::fromStdString(MakeControlCharsVisible(unencodable)));
    // Answering No returns false with nothing written.
    if (!Host.AskYesNo(question.toStdString())) return false;
    FileFormat.Encoding = TSourceEncoding::Utf8;
    bytes = EncodeSource(text, FileFormat);
  }
  // A write error and a second encoding failure share one message.
  if (!bytes || !WriteFileAtomically(path.toStdString(), *bytes)) {
    Host.ShowMessage(("不能保存文件：" + path).toStdString());
    return false;
  }
  return true;
}

void TWinSourceFile::MarkSaved() {
  SetModified(false);
  ShowStatus();
}

bool TWinSourceFile::Save() {
  // A name containing "Untitled.asm" has no file of its own yet, so the user picks one first.
  if (Name.contains(QStringLiteral("Untitled.asm"))) return SaveAs();
  // A read-only window never writes; the false tells AskSave that the save did not happen.
  if (Edit->isReadOnly()) return false;
  if (!WriteTo(Name)) return false;
  MarkSaved();
  return true;
}

bool TWinSourceFile::SaveAs() { return SaveAsResult() == TSaveResult::Saved; }

TWinSourceFile::TSaveResult TWinSourceFile::SaveAsResult() {
  const QString path = ChooseSaveFile ? ChooseSaveFile(Name) : QString();
  if (path.isEmpty()) return TSaveResult::Cancelled;
  if (QFileInfo::exists(path)) {
    const QString question = QStringLiteral("文件已存在，要覆盖(%1)吗？").arg(path);
    // Only Yes overwrites; No and Cancel both end the Save As.
    if (Host.AskYesNoCancel(question.toStdString()) != TAnswer::Yes) return TSaveResult::Cancelled;
  }
  if (!WriteTo(path)) return TSaveResult::Failed;
  // The window now belongs to the new path. Untitled is cleared before SetFileName so that
  // FileNamed is emitted, and read-only is lifted because this window has just written the file.
  Untitled = false;
  SetReadOnly(false);
  SetFileName(path);
  MarkSaved();
  return TSaveResult::Saved;
}

bool TWinSourceFile::AskSave() {
  // Returns true when the caller may go on: nothing was changed, the user declined to save, or the
  // save succeeded.
  if (!Modified()) return true;
  const QString question = QStringLiteral("文件(%1)已修改，要保存吗？").arg(Name);
  switch (Host.AskYesNoCancel(question.toStdString())) {
    case TAnswer::Yes:
      // A save that did not happen (its dialog cancelled, a write error)
      // keeps the text: the operation that asked does not go on.
      return Save();
    case TAnswer::No:
      return true;
    case TAnswer::Cancel:
      return false;
  }
  return false;
}

bool TWinSourceFile::CloseQuery() { return AskSave(); }

void TWinSourceFile::closeEvent(QCloseEvent* event) {
  // The status is cleared only when the base class accepted the close.
  TMdiChild::closeEvent(event);
  // The status bar speaks of the active editor; a closed one leaves nothing.
  if (event->isAccepted()) emit StatusCleared();
}

void TWinSourceFile::GoToLine(int index) {
  // index is 0-based; the range comes from DocumentText, so its offsets are cursor positions.
  const TLineRange range = LineRange(View(DocumentText(Edit->document())), index);
  // The whole line selected with the caret at its start: the anchor at the
  // line's end, so the status bar shows column 1.
  QTextCursor cursor = Edit->textCursor();
  cursor.setPosition(static_cast<int>(range.Start + range.Length));
  cursor.setPosition(static_cast<int>(range.Start), QTextCursor::KeepAnchor);
  Edit->setTextCursor(cursor);
  Edit->centerCursor();
  Edit->setFocus();
}

void TWinSourceFile::PostSelectLine(int line) {
  // line is 1-based; the jump is queued on the event loop and runs after the current event has
  // been handled.
  QTimer::singleShot(0, this, [this, line] { GoToLine(line - 1); });
}

bool TWinSourceFile::FindNext() {
  TDlgFindText* dlg = TDlgFindText::Shared(window());
  const QString text = DocumentText(Edit->document());
  const QTextCursor cursor = Edit->textCursor();
  // FindNextStart picks where the search begins from the selection start, its length and the
  // caret.
  const size_t start = FindNextStart(static_cast<size_t>(cursor.selectionStart()),
                                     static_cast<size_t>(cursor.selectionEnd() - cursor.selectionStart()),
                                     static_cast<size_t>(cursor.position()));
  const QString pattern = dlg->Text();
  const std::optional<size_t> at = FindForward(View(text), start, View(pattern), dlg->Options());
  // When there is no match, the selection stays as it was and the method returns false.
  if (!at) return false;
  QTextCursor found = Edit->textCursor();
  found.setPosition(static_cast<int>(*at));
  // The match is selected over the pattern's length in UTF-16 units.
  found.setPosition(static_cast<int>(*at) + static_cast<int>(pattern.size()), QTextCursor::KeepAnchor);
  Edit->setTextCursor(found);
  Edit->ensureCursorVisible();
  return true;
}

void TWinSourceFile::Find() {
  // The dialog is shared per top-level window, and a search runs only when the dialog is accepted.
  if (TDlgFindText::Shared(window())->Execute()) FindNext();
}

void TWinSourceFile::GoToLineDialog() {
  TDlgInputLine* dlg = TDlgInputLine::Shared(window());
  // The dialog is bounded by the document's line count and returns a 1-based line.
  if (dlg->Execute(Edit->blockCount())) GoToLine(dlg->Line() - 1);
}

void TWinSourceFile::Reload() {
  // A cancelled or failed save keeps the current text and skips the reload.
  if (!AskSave()) return;
  Load(Name);
}

void TWinSourceFile::ChooseEditorFont() {
  // Without a chooser, or when the choice is cancelled, nothing changes.
  const std::optional<QFont> chosen = ChooseFont ? ChooseFont(Edit->font()) : std::nullopt;
  if (!chosen) return;
  // The font is applied to this editor before its name is checked, so a name that cannot be stored
  // still shows here but leaves the settings untouched.
  Edit->SetEditorFont(*chosen);
  // Remembered for files opened later, here and in later runs. A name the
  // settings file cannot hold would keep the whole file from being written.
  const std::string name = chosen->family().toStdString();
  if (!EncodeFileText(name)) {
    Host.ShowMessage(NoGbkFormMessage(optiontext::FontName, name));
    return;
  }
  TEditorFont& setting = Option.EditorFont;
  // The name is cut to 32 bytes in GBK and then converted back.
  setting.Name = std::string(GbkToUtf8(CutGbk(Utf8ToGbk(name), 32)));
  // A size of 0 marks a font given in pixels.
  setting.Size = chosen->pointSize() > 0 ? chosen->pointSize() : 0;
  // Height is always negative: either the pixel size or the point size at 96 pixels per inch, so
  // 12 pt gives -16.
  setting.Height = chosen->pixelSize() > 0 ? -chosen->pixelSize() : -qRound(chosen->pointSizeF() * 96.0 / 72.0);
  // The four style flags are packed into the same bits FontFromSettings reads.
  setting.Style =
      static_cast<uint8_t>((chosen->bold() ? StyleBold : 0) | (chosen->italic() ? StyleItalic : 0) |
                           (chosen->underline() ? StyleUnderline : 0) | (chosen->strikeOut() ? StyleStrikeOut : 0));
  // The pitch of the font the system gave, not merely of the one asked for.
  setting.Pitch = QFontInfo(*chosen).fixedPitch() ? 1 : 2;
}

QList<TMenuGroup> TWinSourceFile::MergeMenus() const { return {{MenuGroupFile, MenuFile}, {MenuGroupEdit, MenuEdit}}; }

void TWinSourceFile::ShowStatus() {
  const QTextCursor c = Edit->textCursor();
  // Line and column are 1-based. The second part reads "已修改" while the document is modified and is
  // empty otherwise.
  emit StatusChanged(QString::fromStdString(CaretStatusText(c.blockNumber() + 1, c.positionInBlock() + 1)),
                     Modified() ? QStringLiteral("已修改") : QString());
}

}  // namespace wb51
