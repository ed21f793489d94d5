#pragma once
// The build-message window "编译连接结果信息": the lines of the last build,
// one per diagnostic, then the summary and the linker's result, coloured
// by kind, with the error and warning counts in the caption. A double
// click (or "切换到源文件") on a diagnostic asks the frame to open its source
// at the reported line; on the linker's line, to open the map file. The
// window keeps each line as the build wrote it and shows it readable
// (BuildMessageModel).
#include <QString>
#include <string>
#include <vector>

#include "editor/BuildMessageModel.h"
#include "mdi/MdiChild.h"

class QAction;
class QListWidget;
class QMenu;

namespace wb51 {

class TWinCompileLinkMsg : public TMdiChild {
  Q_OBJECT
 public:
  explicit TWinCompileLinkMsg(IChildHost& host);
  QListWidget* List() const { return Lines; }

  // The build's side: empty the list, name the build, add a line.
  void Clear();
  void SetCaption(const QString& caption);
  void AddLine(const std::string& line);
  // The caption the build set (without the counts) and the lines as written.
  QString Caption() const { return BuildCaption; }
  std::vector<std::string> MessageLines() const;
  TMessageCounts Counts() const { return Counter.Counts(); }

  // What a double click does, on the selected line; nothing without one.
  void GoToSource();

  // The frame's "关闭" command for the pop-up menu.
  void SetCloseAction(QAction* close);
  QMenu* EditMenu() const { return MenuEdit; }
  QMenu* PopupMenu() const { return MenuPopup; }
  QList<TMenuGroup> MergeMenus() const override;

  static constexpr const char* DesignCaption = "编译连接结果信息";

 signals:
  // Open file (as the line names it) and, with hasLine, select its 1-based
  // line.
  void SourceRequested(const QString& file, bool hasLine, int line);
  // The linker's line: open the map file of the last build.
  void MapFileRequested();
  // The line part was no number: the conversion error to report.
  void LineNumberInvalid(const QString& message);

 private:
  void UpdateCaption();

  QListWidget* Lines;
  QString BuildCaption;
  TMessageCounter Counter;
  QMenu* MenuEdit;
  QMenu* MenuPopup;
  QAction* AEditToSource;
  QAction* AEditClear;
  QAction* CloseAction = nullptr;
};

}  // namespace wb51
