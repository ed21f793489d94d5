#pragma once
// The project dialog: the list of the open project's source files, with
// "增加" (files chosen in a file dialog, duplicates allowed), "删除" and
// "删除所有". "确认" is enabled only while the list is not empty, so the
// dialog cannot empty a project; it copies the list into the project's
// Files. "取消" leaves them as they were. The caption is the project file.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace wb51 {

class IHost;
class TProject;

class TDlgProject : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgProject(QWidget* parent = nullptr);

  void SetHost(IHost* host) { Host = host; }

  // Shows the dialog modally on project's Files; true when closed with
  // "确认" (Files then hold the list).
  bool Execute(TProject& project);
  void LoadFrom(const TProject& project);
  std::vector<std::string> Files() const;

  // The files chosen by "增加", the dialog opening in folder (the project
  // file's); tests replace it.
  std::function<QStringList(const QString& folder)> ChooseFiles;

  QLabel* LabelFiles;
  QListWidget* LBFile;
  QPushButton* BtnAdd;
  QPushButton* BtnDelete;
  QPushButton* BtnDeleteAll;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 public slots:
  void AddFiles();
  void DeleteFile();
  void DeleteAllFiles();

 private:
  void UpdateButtons();

  IHost* Host = nullptr;
  QString ProjectFolder;
};

}  // namespace wb51
