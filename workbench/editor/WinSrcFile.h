#pragma once
// The source editor child window: one text file (assembler, C or any other
// text) in a TSourceEdit with line numbers and syntax highlighting. It keeps
// the file's character set and line ends when it saves (SourceTextModel),
// asks before discarding changes, searches forward, jumps to a line (also
// on request of the build-message window) and lets the user pick the font,
// which the settings remember for files opened later. Its File menu
// (group 0) replaces the frame's while it is active, its Edit menu
// (group 2) joins the menu bar; the caret position and the modified mark go
// to the frame's status bar. The window knows the frame only through what
// it is given (TSourceFileContext) and the signals it sends.
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

#include "editor/SourceTextModel.h"
#include "mdi/MdiChild.h"

class QAction;
class QMenu;

namespace wb51 {

class IHost;
class TSourceEdit;
class TSourceHighlighter;
struct TEditorFont;
struct TOption;

// What an editor gets from the frame.
struct TSourceFileContext {
  // The settings: the font of files opened later, the character set of new
  // files.
  TOption& Option;
  // Save questions and messages.
  IHost& Host;
  // The frame's file commands in the editor's File menu: those above Save
  // (new, open, close), those after Save as (listing and memory files) and
  // the exit command at its end.
  QList<QAction*> FileCommands;
  QList<QAction*> FileOutputCommands;
  QAction* FileExit = nullptr;
};

class TWinSourceFile : public TMdiChild {
  Q_OBJECT
 public:
  TWinSourceFile(IChildHost& host, const TSourceFileContext& context);
  ~TWinSourceFile() override;

  // Replaces the text with the file's contents in the file's own character
  // set and line ends; the settings' editor font applies. False when it
  // cannot be read (the window stays open with an empty text); a file that
  // exists but cannot be read, is larger than the limit of text files or
  // holds bytes that are neither UTF-8 nor GBK is shown read-only, so that
  // no save can overwrite it with what the window shows.
  bool Load(const QString& path);
  // A new file that was never saved: named path, in the character set the
  // settings name for new files, the default font, outside the recent-file
  // list until it is saved under a name of its own.
  void StartNew(const QString& path);
  // FileName := path; caption := path; path enters the recent-file list
  // (not for a new file that was never saved).
  void SetFileName(const QString& path);
  QString FileName() const { return Name; }
  bool NeverSaved() const { return Untitled; }

  bool Modified() const;
  void SetModified(bool modified);
  TSourceEdit* Editor() const { return Edit; }
  TSourceHighlighter* Highlighter() const { return Syntax; }
  QMenu* FileMenu() const { return MenuFile; }
  QMenu* EditMenu() const { return MenuEdit; }
  QMenu* PopupMenu() const { return MenuPopup; }
  // The form the file is written in.
  const TSourceFormat& Format() const { return FileFormat; }
  bool IsReadOnly() const;

  enum class TSaveResult { Saved, Cancelled, Failed };
  // Save: to FileName, or through Save as for a name holding "Untitled.asm".
  bool Save();
  bool SaveAs();
  TSaveResult SaveAsResult();
  // The save question "文件(%s)已修改，要保存吗？" when the text is modified:
  // true when the operation that asks may go on (saved, or No), false on
  // Cancel, a cancelled Save as or a failed save.
  bool AskSave();

  // Selects the line with the 0-based index (the last line for an index
  // beyond it), caret at its start.
  void GoToLine(int index);
  // The request of the build-message window: selects the 1-based line once
  // the current command has returned.
  void PostSelectLine(int line);
  // Find next with the find dialog's text and options; false when nothing
  // was found (the selection then stays).
  bool FindNext();
  void Find();
  void GoToLineDialog();
  // The save question, then the file read again.
  void Reload();
  void ChooseEditorFont();

  // The file name for Save as (empty: cancelled) and the font dialog
  // (nullopt: cancelled); tests replace them.
  std::function<QString(const QString& current)> ChooseSaveFile;
  std::function<std::optional<QFont>(const QFont& current)> ChooseFont;

  // The fixed-pitch font of new files and of the default settings.
  static QFont DefaultFont();
  // The settings' editor font as a Qt font; the default font while the
  // settings hold their default.
  static QFont FontFromSettings(const TEditorFont& font);

  QList<TMenuGroup> MergeMenus() const override;
  bool CloseQuery() override;
  std::optional<TViewKind> BoundsRecord() const override { return std::nullopt; }

  // Tells the frame the caret position and the modified mark
  // (StatusChanged); the frame shows them while this is the active window.
  void ShowStatus();

 signals:
  // The caret position ("行: n, 列: m") and the modified mark ("已修改" or
  // empty) for the status bar.
  void StatusChanged(const QString& caret, const QString& modified);
  // The window closed: the status bar no longer speaks of it.
  void StatusCleared();
  // The file now has this name (opened or saved as): one for the
  // recent-file list.
  void FileNamed(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* NewAction(const char* name, const char* caption, const QKeySequence& key = {});
  void CreateActions();
  void CreateMenus(const TSourceFileContext& context);
  void UpdateActions();
  void UpdateCaption();
  void ApplyLanguage();
  void ApplySettingsFont();
  void SetReadOnly(bool readOnly);
  // Encodes and writes the text to path; false (after telling the user)
  // when it could not be written or the user declined to change its
  // character set.
  bool WriteTo(const QString& path);
  void MarkSaved();

  TOption& Option;
  IHost& Host;
  QString Name;
  bool Untitled = false;
  TSourceFormat FileFormat;
  TSourceEdit* Edit;
  TSourceHighlighter* Syntax;
  QMenu* MenuFile = nullptr;
  QMenu* MenuEdit = nullptr;
  QMenu* MenuPopup = nullptr;
  QAction* AEditUndo = nullptr;
  QAction* AEditRedo = nullptr;
  QAction* AEditCut = nullptr;
  QAction* AEditCopy = nullptr;
  QAction* AEditPast = nullptr;
  QAction* ASearchFind = nullptr;
  QAction* ASearchFindNext = nullptr;
  QAction* ASearchGoToLine = nullptr;
  QAction* AFileSave = nullptr;
  QAction* AFileSaveAs = nullptr;
  QAction* AEditRrfresh = nullptr;
  QAction* AEditFont = nullptr;
};

}  // namespace wb51
