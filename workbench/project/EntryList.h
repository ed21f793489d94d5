#pragma once
// The file lists of the project and option dialogs. An entry keeps the
// path exactly as the project or settings file gave it (a control
// character, bytes that are not UTF-8) and shows it with such characters
// made visible, so the user sees what the build will refuse and can remove
// it.
#include <QStringList>
#include <string>
#include <vector>

class QListWidget;

namespace wb51 {

// Appends an entry for path.
void AddEntry(QListWidget* list, const std::string& path);
// The row of the selected entry, -1 when none is selected (the current
// row of a list that merely has the focus is not a choice of the user's).
int SelectedRow(const QListWidget* list);
// Every entry's path, in list order.
std::vector<std::string> EntryPaths(const QListWidget* list);

// Files chosen in a file dialog, as paths for the list: those that do not
// exist or whose name a project or settings file cannot hold (no GBK form)
// are left out, each with a refusal text in *refused.
std::vector<std::string> AcceptableFiles(const QStringList& chosen, const char* what,
                                         std::vector<std::string>* refused);

}  // namespace wb51
