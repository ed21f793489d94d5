#pragma once
// The open project: its file name (empty when none is open), its source
// files and the extra object and library files given to the linker, and
// the project file (".PRJ"): tagged records without header, tag 1 for a
// source file, tag 0 for a link file.
#include <functional>
#include <string>
#include <vector>

namespace wb51 {

class TOption;

namespace projecttag {
constexpr unsigned char LinkFile = 0, SourceFile = 1;
}

class TProject {
 public:
  TProject() = default;
  // Saves the project first when one is open.
  ~TProject();
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  std::string FileName;
  std::vector<std::string> Files;  // source files, full paths, in build order
  std::vector<std::string> Libs;   // extra object and library files for the linker

  // Told of every path LoadFromFile opens (the main window's recent-file list).
  std::function<void(const std::string& path)> AddRecentFile;

  bool IsOpen() const { return !FileName.empty(); }

  // -1 for an empty path. Otherwise: AddRecentFile(path), Files and Libs
  // emptied, FileName := path, then the records read until one is cut
  // short; -1 when the file cannot be opened (the empty project with that
  // name stays open), 0 otherwise.
  int LoadFromFile(const std::string& path);

  // Writes all tag-1 records in Files order, then all tag-0 records in
  // Libs order; empty entries are skipped. The file is replaced through a
  // temporary file, so a failure leaves the old file intact. -1 when the
  // path is empty or the file cannot be written.
  int SaveToFile(const std::string& path) const;

  std::string Serialize() const;
  void Deserialize(const std::string& bytes);
};

// The project commands' rules for the link list: Libs and the settings'
// LibNames mirror each other while a project is open.

// Saves the open project (if any), loads path and copies Libs into LibNames.
int OpenProject(TProject& project, TOption& option, const std::string& path);
// Saves the open project (if any), empties LibNames and closes the project.
void CloseProject(TProject& project, TOption& option);
// After the tool options were confirmed: Libs := LibNames.
void ToolOptionsConfirmed(TProject& project, const TOption& option);

}  // namespace wb51
