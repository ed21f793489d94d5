/*
 * Keeps each list row's exact path beside the text it shows, for the list dialogs. AddEntry stores
 * the path bytes under Qt::UserRole and displays the control-character-visible form. EntryPaths
 * reads those bytes back in row order. AcceptableFiles screens chosen files before they are added.
 */
#include "project/EntryList.h"

#include <QFileInfo>
#include <QListWidget>

#include "common/ControlChars.h"
#include "common/GbkText.h"

namespace wb51 {

namespace {
constexpr int PathRole = Qt::UserRole;
}

void AddEntry(QListWidget* list, const std::string& path) {
  auto* item = new QListWidgetItem(QString::fromStdString(MakeControlCharsVisible(path)), list);
  item->setData(PathRole, QByteArray::fromStdString(path));
}

int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  // Returns -1 when nothing is selected; with several rows selected, it returns the first item
  // selectedItems lists.
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

std::vector<std::string> EntryPaths(const QListWidget* list) {
  std::vector<std::string> paths;
  for (int i = 0; i < list->count(); ++i) paths.push_back(list->item(i)->data(PathRole).toByteArray().toStdString());
  return paths;
}

std::vector<std::string> AcceptableFiles(const QStringList& chosen, const char* what,
                                         std::vector<std::string>* refused) {
  std::vector<std::string> paths;
  for (const QString& file : chosen) {
    const std::string path = file.toStdString();
    if (!QFileInfo(file).isFile()) {
      // A chosen path that is not an existing regular file is refused before its encoding is
      // checked.
      if (refused) refused->push_back("文件不存在：" + path);
    } else if (!EncodeFileText(path)) {
      if (refused) refused->push_back(NoGbkFormMessage(what, path));
    } else {
      paths.push_back(path);
    }
  }
  return paths;
}

}  // namespace wb51
