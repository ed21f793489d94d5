/*
 * Reads and writes the project file and tracks whether the source and link lists differ from what
 * the file last held. LoadFromFile resets the lists and their stored copies, then Deserialize
 * fills them. Serialize turns them into GBK tagged records, and SaveToFile writes those through a
 * temporary file. SaveIfChanged writes only on a change or a missing file. OpenProject and
 * CloseProject save the old project first, then copy or clear the settings' LibNames.
 */
#include "project/Project.h"

#include "common/GbkText.h"
#include "common/PathNames.h"
#include "project/AtomicFile.h"
#include "project/Option.h"
#include "project/TaggedRecords.h"

namespace wb51 {

TProject::~TProject() {
  if (IsOpen()) SaveIfChanged();
}

bool TProject::Changed() const { return Files != StoredFiles || Libs != StoredLibs; }

int TProject::SaveIfChanged(std::string* error) {
  if (!IsOpen()) return 0;
  // An existing file whose lists are unchanged is left alone, so an unreadable or foreign file
  // (both lists empty, equal to the empty stored copies) is never overwritten by an empty project.
  if (!Changed() && FileExists(FileName)) return 0;
  if (SaveToFile(FileName, error) != 0) return -1;
  // The stored copies follow only a successful write, so after a failure Changed stays true and
  // the next call tries again.
  StoredFiles = Files;
  StoredLibs = Libs;
  return 0;
}

std::optional<std::string> TProject::Serialize(std::string* error) const {
  std::string out;
  // The paths in GBK; one that GBK cannot hold is refused, never written
  // changed.
  auto add = [&](uint8_t tag, const char* what, const std::string& path) {
    std::optional<std::string> bytes = FileNameToGbkPath(path);
    if (!bytes) {
      if (error) *error = NoGbkFormMessage(what, path);
      return false;
    }
    AppendTaggedRecord(out, tag, *bytes);
    return true;
  };
  // The first path with no GBK form ends the whole serialization, so no partial record list is
  // ever written.
  for (const std::string& f : Files)
    if (!add(projecttag::SourceFile, projecttext::SourceFile, f)) return std::nullopt;
  for (const std::string& l : Libs)
    if (!add(projecttag::LinkFile, projecttext::LinkFile, l)) return std::nullopt;
  return out;
}

void TProject::Deserialize(const std::string& bytes) {
  LoadProblems.clear();
  // Relative entries are looked for beside the project file.
  const std::string baseDir = ExtractDir(FileName);
  TTaggedRecordReader reader(bytes);
  while (auto rec = reader.Next()) {
    if (rec->Tag != projecttag::SourceFile && rec->Tag != projecttag::LinkFile) continue;
    bool unknown = false;
    std::string path = GbkPathToFileName(rec->Text, &unknown, baseDir);
    // The unreadable entry is still kept, as read, so saving never drops it.
    if (unknown) LoadProblems.push_back(UnknownPathMessage(rec->Text));
    (rec->Tag == projecttag::SourceFile ? Files : Libs).push_back(std::move(path));
  }
}

int TProject::LoadFromFile(const std::string& path) {
  if (path.empty()) return -1;
  if (AddRecentFile) AddRecentFile(path);
  Files.clear();
  Libs.clear();
  LoadProblems.clear();
  FileName = path;
  // Clearing here keeps Changed false after a failed read, so the file is not overwritten.
  StoredFiles.clear();
  StoredLibs.clear();
  TFileText file = ReadTextFile(path);
  if (!file.Bytes) {
    if (file.TooLarge) LoadProblems.push_back(file.Error);
    return -1;
  }
  Deserialize(*file.Bytes);
  StoredFiles = Files;
  StoredLibs = Libs;
  return 0;
}

int TProject::SaveToFile(const std::string& path, std::string* error) const {
  if (path.empty()) return -1;
  std::optional<std::string> bytes = Serialize(error);
  if (!bytes) return -1;
  if (WriteFileAtomically(path, *bytes)) return 0;
  if (error) *error = CannotSaveMessage + path;
  return -1;
}

int OpenProject(TProject& project, TOption& option, const std::string& path, std::string* saveError) {
  if (path.empty()) return -1;
  // A failed save does not stop the new project from opening.
  project.SaveIfChanged(saveError);
  int result = project.LoadFromFile(path);
  option.LibNames = project.Libs;
  return result;
}

void CloseProject(TProject& project, TOption& option, std::string* saveError) {
  project.SaveIfChanged(saveError);
  option.LibNames.clear();
  project.FileName.clear();
}

void ToolOptionsConfirmed(TProject& project, const TOption& option) { project.Libs = option.LibNames; }

}  // namespace wb51
