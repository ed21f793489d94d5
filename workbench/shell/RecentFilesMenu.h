#pragma once
// The recent-file entries at the end of a File menu (the frame's, and the
// editor window's that replaces it while an editor is active).
//
// The main window holds one TRecentFiles and one TRecentFilesMenu:
//   RecentMenu = new TRecentFilesMenu(RecentFiles, this);
//   RecentMenu->Attach(fileMenu);          // after AFileExit; again for each editor's File menu
//   connect(RecentMenu, &TRecentFilesMenu::ProjectChosen, this, [this](const QString& p) { ...open project... });
//   connect(RecentMenu, &TRecentFilesMenu::SourceChosen, this, [this](const QString& p) { OpenSourceFile(p); });
// Attach appends the separator tagged RecentFilesSeparatorTag and rebuilds
// the entries every time the menu is about to show: entries after that
// separator are removed, the separator is shown only when the list is not
// empty, and one entry per path is appended, newest first, tagged
// (QAction::data) with the path's index in the list.
#include <QObject>
#include <QString>

#include "shell/RecentFiles.h"

class QAction;
class QMenu;

namespace wb51 {

inline constexpr int RecentFilesSeparatorTag = 12345;

class TRecentFilesMenu : public QObject {
  Q_OBJECT
 public:
  TRecentFilesMenu(TRecentFiles& list, QObject* parent = nullptr);

  // Appends the tagged separator to the menu (unless it already has one)
  // and rebuilds the entries whenever the menu is about to show. Returns
  // the separator.
  QAction* Attach(QMenu* menu);

  // Rebuilds the entries of a menu that has the tagged separator.
  void Rebuild(QMenu* menu);

  // Runs the choice of entry `index`: emits ProjectChosen for a ".PRJ"
  // path (any letter case), SourceChosen otherwise. An index outside the
  // list does nothing.
  void Choose(int index);

  static QAction* FindSeparator(QMenu* menu);

 signals:
  void ProjectChosen(const QString& path);
  void SourceChosen(const QString& path);

 private:
  TRecentFiles& List;
};

}  // namespace wb51
