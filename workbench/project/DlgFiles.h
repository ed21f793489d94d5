#pragma once
// The file-list dialog: the open project's source files. "确认(&O)" opens
// the selected file in an editor and leaves the dialog open for the next;
// a double click opens the file and closes the dialog; "取消(&C)" closes
// it. The frame opens the editors: the dialog asks through OpenRequested.
#include <QDialog>
#include <string>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace wb51 {

class TProject;

class TDlgFiles : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgFiles(QWidget* parent = nullptr);

  // Shows the dialog modally on project's Files.
  void Execute(const TProject& project);
  void LoadFrom(const TProject& project);

  QListWidget* LBFiles;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 signals:
  // The user asked for this file in an editor.
  void OpenRequested(const QString& path);

 private:
  void OpenSelected();
};

}  // namespace wb51
