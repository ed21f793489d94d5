#include "toolchain/BuildDriver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/FileExtension.h"
#include "common/GbkText.h"
#include "common/Host.h"
#include "common/PathNames.h"
#include "project/Option.h"
#include "project/Project.h"
#include "toolchain/BuildInputCheck.h"
#include "toolchain/OutputParser.h"

namespace wb51 {

namespace {
void DeleteIfExists(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(PathFromUtf8(path), ec);
}

// Whether a and b name the same file (also through another spelling).
bool IsSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec);
}

// Removes a result of an earlier build; false when it is still there.
bool RemoveOldResult(const std::string& path) {
  DeleteIfExists(path);
  std::error_code ec;
  return !std::filesystem::exists(std::filesystem::symlink_status(PathFromUtf8(path), ec));
}
}  // namespace

// The batch file being written. Whatever happens, it ends with the lines
// "echo off" and "cls" when it is closed.
class TBuildDriver::TBatchWriter {
 public:
  explicit TBatchWriter(const std::string& path) : Out(PathFromUtf8(path), std::ios::binary | std::ios::trunc) {}
  ~TBatchWriter() {
    if (!Out.is_open()) return;
    Line("echo off");
    Line("cls");
  }
  bool IsOpen() const { return Out.is_open(); }
  void Line(const std::string& text) {
#ifdef _WIN32
    // cmd reads batch files in the system code page.
    Out << Utf8ToGbk(text) << "\r\n";
#else
    Out << text << "\r\n";
#endif
  }

 private:
  std::ofstream Out;
};

std::string TBuildDriver::BatchFile(const std::string& target) { return ChangeExt(target, ".BAT"); }

std::string TBuildDriver::ListingFile(const std::string& target, const std::string& source) {
  const std::string dir = ExtractDir(target);
  if (ExtractDir(source) == dir) return ChangeExt(source, ".LST");
  return JoinPath(dir, BaseName(source) + ".LST");
}

std::string TBuildDriver::Target() const { return Project.IsOpen() ? Project.FileName : CurrentFile; }

std::vector<std::string> TBuildDriver::Sources() const {
  if (Project.IsOpen()) return Project.Files;
  return {CurrentFile};
}

std::string TBuildDriver::OutputFile() const { return ResolveExtensionCase(ChangeExt(Target(), ".omf")); }

bool TBuildDriver::SaveEditors(const std::string& source) {
  return Editors == nullptr || Editors->SaveIfModified(source);
}

bool TBuildDriver::WriteSetLines(TBatchWriter& batch) {
  if (!batch.IsOpen()) return false;
  batch.Line(BatchSetLine("PATH", Option.BinPath));
  batch.Line(BatchSetLine("C51LIB", Option.LibPath));
  batch.Line(BatchSetLine("C51INC", Option.IncPath));
  return true;
}

bool TBuildDriver::AddCompileLine(TBatchWriter& batch, const std::string& target, const std::string& source) {
  std::string line = Option.CompileLine(source);
  if (line.empty()) {
    Host.ShowMessage("文件" + source + "不是 ASM,C 两种类型之一");
    return false;
  }
  // The listing of an earlier build goes; the source itself never does
  // (a source named like its own listing).
  const std::string listing = ListingFile(target, source);
  if (!IsSameFile(listing, source)) DeleteIfExists(listing);
  batch.Line(line);
  return true;
}

bool TBuildDriver::BuildFile(const std::string& source) {
  // The save question comes first: a cancelled single-file build writes no
  // batch file.
  if (!SaveEditors(source)) return false;
  CurrentFile = source;
  return WriteAndRunBatch(source, {source}, false);
}

bool TBuildDriver::BuildProject() {
  const std::string target = Project.FileName;
  return WriteAndRunBatch(target, Project.Files, true);
}

std::vector<std::string> TBuildDriver::OldResults(const std::string& target, const std::vector<std::string>& sources) {
  // Both spellings of the extensions: the tools on a case-sensitive file
  // system do not agree on them, and either one would be taken as this
  // build's result.
  std::vector<std::string> files;
  for (const char* ext : {".M51", ".m51", ".OMF", ".omf", ".HEX", ".hex"}) files.push_back(ChangeExt(target, ext));
  const std::string dir = ExtractDir(target);
  for (const std::string& source : sources) files.push_back(JoinPath(dir, BaseName(source) + ".o"));
  return files;
}

void TBuildDriver::Refuse(const std::string& target, std::vector<std::string> problems) {
  Problems = std::move(problems);
  Messages.ShowWindow();
  Messages.Clear();
  Messages.SetCaption(target + buildtext::ResultsCaption);
  for (const std::string& problem : Problems) Messages.AddLine(problem);
}

bool TBuildDriver::WriteAndRunBatch(const std::string& target, const std::vector<std::string>& sources,
                                    bool saveEditors) {
  // Nothing is written when a text of the build cannot go into a batch
  // line unchanged.
  std::vector<std::string> refused = CheckBuildInputs(
      BuildInputs(Option, target, sources, Project.IsOpen() ? projecttext::SourceFile : buildtext::SingleSource));
  if (!refused.empty()) {
    Refuse(target, std::move(refused));
    return false;
  }
  // Whatever lies on disk after the tools ran must be this build's: a map,
  // program or object of an earlier build would pass a failed link for a
  // success. Not when a source cannot be built (the build stops at it
  // below), and never a file that is one of the build's own inputs.
  const bool buildable = std::all_of(sources.begin(), sources.end(), [](const std::string& s) {
    const std::string ext = UpperCaseExtension(s);
    return ext == ".ASM" || ext == ".C";
  });
  std::vector<std::string> stuck;
  for (const std::string& file : buildable ? OldResults(target, sources) : std::vector<std::string>()) {
    if (IsSameFile(file, target) ||
        std::any_of(sources.begin(), sources.end(), [&](const std::string& s) { return IsSameFile(file, s); }))
      continue;
    if (!RemoveOldResult(file)) stuck.push_back(buildtext::CannotRemoveOldResult + file);
  }
  if (!stuck.empty()) {
    Refuse(target, std::move(stuck));
    return false;
  }
  {
    const std::string batchPath = BatchFile(target);
    TBatchWriter batch(batchPath);
    if (!WriteSetLines(batch)) {
      Host.ShowMessage(buildtext::CannotCreateFile + batchPath);
      return false;
    }
    for (const std::string& source : sources) {
      if (saveEditors && !SaveEditors(source)) return false;
      if (!AddCompileLine(batch, target, source)) return false;
    }
    batch.Line(Option.LinkLine(target, sources));
    batch.Line(Option.HexLine(target));
  }
  RunBatch(target);
  return true;
}

void TBuildDriver::RunBatch(const std::string& target) {
  const std::string dir = ExtractDir(target);
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::current_path(PathFromUtf8(dir), ec);
  }
  if (Status) Status->BuildStarted(buildtext::Compiling);
  const std::string batch = BatchFile(target);
  const bool ran = Runner.RunBatch(batch, Option.CmdShow);
  Problems = Runner.LastProblems();
  if (!ran && Problems.empty()) Problems.push_back(buildtext::CannotRunBatch + batch);
  if (Status) Status->BuildEnded();
}

void TBuildDriver::ParseOutputs() {
  const std::string target = Target();
  const std::vector<std::string> sources = Sources();
  std::vector<std::string> listings;
  for (const std::string& s : sources) listings.push_back(ListingFile(target, s));
  TOutputParser parser(Messages, Host);
  parser.ParseOutputs(target, sources, listings);
  Warnings = parser.Warnings;
  Errors = parser.Errors;
  // A tool that did not run or failed spoils the build, whatever the files
  // on disk say.
  for (const std::string& problem : Problems) Messages.AddLine(problem);
  BuildOK = parser.BuildOK && Problems.empty();
}

bool TBuildDriver::CompileLink(const std::string& activeSource) {
  BuildOK = false;
  Problems.clear();
  // Without a project there must be a source to build (the commands are
  // disabled otherwise); never write a batch file named after nothing.
  if (!Project.IsOpen() && activeSource.empty()) return false;
  bool built = Project.IsOpen() ? BuildProject() : BuildFile(activeSource);
  if (!built) return false;
  ParseOutputs();
  return true;
}

}  // namespace wb51
