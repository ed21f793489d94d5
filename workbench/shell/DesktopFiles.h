#pragma once
// The desktop list "kpx51n.ini": the editor files open at the last close
// (section "CurrentFile", keys CF0.., CFCount) and the recent-file list
// (section "HistoryFile", keys HF0.., HFCount). A Windows private-profile
// file: GBK text, no escapes (paths keep their back slashes); keys beyond
// the current counts and everything else in the file are left alone. Names
// GBK cannot hold are not written.
//
// The main window's path: DesktopIniPath(StartDir) (platform/AppPaths.h).
//   Close:       SaveDesktopFiles(ini, <FileName of every editor in frame order>, RecentFiles);
//   First show:  LoadDesktopFiles(ini, RecentFiles, [this](const QString& p) { OpenSourceFile(p); });
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/RecentFiles.h"

namespace wb51 {

// Writes the editor files (never-saved editors included) and the recent
// list. Returns false when the file could not be written.
bool SaveDesktopFiles(const QString& iniPath, const QStringList& editorFiles, const TRecentFiles& recent);

// Reopens the editors of the last run through openSourceFile (which is
// expected to add each path to the recent list, as naming an editor does),
// then adds the saved recent entries. Empty entries and entries whose files
// no longer exist are skipped silently; a missing file or key counts as 0
// entries.
void LoadDesktopFiles(const QString& iniPath, TRecentFiles& recent,
                      const std::function<void(const QString&)>& openSourceFile);

// The two lists as stored, without the existence check (for tests and tools).
struct TDesktopLists {
  QStringList EditorFiles;
  QStringList RecentFiles;
};
TDesktopLists ReadDesktopLists(const QString& iniPath);

}  // namespace wb51
