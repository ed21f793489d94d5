#pragma once
// The open project: its file name (empty when none is open), its source
// files and the extra object and library files given to the linker, and
// the project file (".PRJ"): tagged records without header, tag 1 for a
// source file, tag 0 for a link file.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wb51 {

class TOption;

namespace projecttag {
constexpr unsigned char LinkFile = 0, SourceFile = 1;
}

// Names of the entries in messages, as the project and option dialogs call
// them.
namespace projecttext {
constexpr const char* SourceFile = "项目中的文件";
constexpr const char* LinkFile = "连接库";
}  // namespace projecttext

class TProject {
 public:
  TProject() = default;
  // Saves the project first when one is open (SaveIfChanged).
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
  // short; -1 when the file cannot be opened or is larger than
  // MaxTextFileSize (the empty project with that name stays open), 0
  // otherwise. The paths are GBK in the file and file names here
  // (GbkPathToFileName).
  int LoadFromFile(const std::string& path);

  // What the last load has to tell the user: a file too large to read,
  // entries that are neither GBK nor an existing file's name (kept as read,
  // so nothing is lost; the build refuses them). Empty when all is well.
  std::vector<std::string> LoadProblems;

  // Writes all tag-1 records in Files order, then all tag-0 records in
  // Libs order, the paths in GBK; empty entries are skipped. The file is
  // replaced through a temporary file, so a failure leaves the old file
  // intact. -1 when the path is empty, a path has no GBK form (the file is
  // left as it was) or the file cannot be written; *error (when given)
  // then says which.
  int SaveToFile(const std::string& path, std::string* error = nullptr) const;

  // The records as bytes (nullopt, with *error naming the entry, when an
  // entry has no GBK form), and reading them back.
  std::optional<std::string> Serialize(std::string* error = nullptr) const;
  void Deserialize(const std::string& bytes);

  // Files or Libs differ from what the file held when it was last read or
  // written.
  bool Changed() const;
  // Saves the open project when it changed or its file is not there (a new
  // project). A file whose contents did not become this project (another
  // program's ".PRJ", a source chosen under "所有文件", one too large or not
  // readable) is never overwritten with an empty project that way: only
  // when the user gives the project files or libraries of its own. 0 when
  // nothing had to be written or the write succeeded; else SaveToFile's -1.
  int SaveIfChanged(std::string* error = nullptr);

 private:
  // Files and Libs as last read from or written to FileName.
  std::vector<std::string> StoredFiles, StoredLibs;
};

// The project commands' rules for the link list: Libs and the settings'
// LibNames mirror each other while a project is open.

// Saves the open project (if any, SaveIfChanged), loads path and copies
// Libs into LibNames.
// When the open project could not be saved, *saveError (when given) says
// why (SaveToFile); the new one is opened all the same.
int OpenProject(TProject& project, TOption& option, const std::string& path, std::string* saveError = nullptr);
// Saves the open project (if any, SaveIfChanged), empties LibNames and
// closes the project; *saveError as for OpenProject.
void CloseProject(TProject& project, TOption& option, std::string* saveError = nullptr);
// After the tool options were confirmed: Libs := LibNames.
void ToolOptionsConfirmed(TProject& project, const TOption& option);

}  // namespace wb51
