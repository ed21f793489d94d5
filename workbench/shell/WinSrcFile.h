#pragma once
// A minimal source editor child window: a plain-text edit holding one file,
// with its File menu (group 0, replacing the frame's) and Edit menu
// (group 2) for menu merging, the save question on close and the caret and
// modified indications in the status bar.
#include <QString>

#include "mdi/MdiChild.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace wb51 {

class TMainForm;

class TWinSourceFile : public TMdiChild {
  Q_OBJECT
 public:
  explicit TWinSourceFile(TMainForm& main);

  // Replaces the text with the file's contents; false when it cannot be read
  // (the window stays open with an empty text).
  bool Load(const QString& path);
  // FileName := path; caption := path; path enters the recent-file list.
  void SetFileName(const QString& path);
  QString FileName() const { return Name; }

  bool Modified() const;
  void SetModified(bool modified);
  QPlainTextEdit* Editor() const { return Edit; }
  QMenu* FileMenu() const { return MenuFile; }
  QMenu* EditMenu() const { return MenuEdit; }

  // Writes the text to FileName (or asks for a name for a new file).
  bool Save();
  bool SaveAs();

  QList<TMenuGroup> MergeMenus() const override;
  bool CloseQuery() override;
  std::optional<TViewKind> BoundsRecord() const override { return std::nullopt; }

  // Writes the caret position and the modified mark into the status bar.
  void ShowStatus();

 private:
  bool WriteTo(const QString& path);
  // A new editor's file that was never saved under a name of its own.
  bool IsUntitled() const;

  TMainForm& Main;
  QString Name;
  QPlainTextEdit* Edit;
  QMenu* MenuFile;
  QMenu* MenuEdit;
  QAction* AFileSave;
  QAction* AFileSaveAs;
};

}  // namespace wb51
