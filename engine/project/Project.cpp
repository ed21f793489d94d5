#include "project/Project.h"

#include "common/GbkText.h"
#include "project/AtomicFile.h"
#include "project/Option.h"
#include "project/TaggedRecords.h"

namespace wb51 {

TProject::~TProject() {
  if (IsOpen()) SaveToFile(FileName);
}

std::string TProject::Serialize() const {
  std::string out;
  for (const std::string& f : Files) AppendTaggedRecord(out, projecttag::SourceFile, f);
  for (const std::string& l : Libs) AppendTaggedRecord(out, projecttag::LinkFile, l);
  return out;
}

void TProject::Deserialize(const std::string& bytes) {
  TTaggedRecordReader reader(bytes);
  while (auto rec = reader.Next()) {
    // Paths written by the Windows program are in GBK.
    std::string text = FileTextToUtf8(rec->Text);
    if (rec->Tag == projecttag::SourceFile)
      Files.push_back(std::move(text));
    else if (rec->Tag == projecttag::LinkFile)
      Libs.push_back(std::move(text));
  }
}

int TProject::LoadFromFile(const std::string& path) {
  if (path.empty()) return -1;
  if (AddRecentFile) AddRecentFile(path);
  Files.clear();
  Libs.clear();
  FileName = path;
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return -1;
  Deserialize(*bytes);
  return 0;
}

int TProject::SaveToFile(const std::string& path) const {
  if (path.empty()) return -1;
  return WriteFileAtomically(path, Serialize()) ? 0 : -1;
}

int OpenProject(TProject& project, TOption& option, const std::string& path) {
  if (path.empty()) return -1;
  if (project.IsOpen()) project.SaveToFile(project.FileName);
  int result = project.LoadFromFile(path);
  option.LibNames = project.Libs;
  return result;
}

void CloseProject(TProject& project, TOption& option) {
  if (project.IsOpen()) project.SaveToFile(project.FileName);
  option.LibNames.clear();
  project.FileName.clear();
}

void ToolOptionsConfirmed(TProject& project, const TOption& option) { project.Libs = option.LibNames; }

}  // namespace wb51
