#include "toolchain/BuildDriver.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/GbkText.h"
#include "common/Host.h"
#include "common/PathNames.h"
#include "project/Option.h"
#include "project/Project.h"
#include "toolchain/OutputParser.h"

namespace wb51 {

namespace {
void DeleteIfExists(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(PathFromUtf8(path), ec);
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
  batch.Line("SET PATH=" + Option.BinPath);
  batch.Line("SET C51LIB=" + Option.LibPath);
  batch.Line("SET C51INC=" + Option.IncPath);
  return true;
}

bool TBuildDriver::AddCompileLine(TBatchWriter& batch, const std::string& source) {
  std::string line = Option.CompileLine(source);
  if (line.empty()) {
    Host.ShowMessage("文件" + source + "不是 ASM,C 两种类型之一");
    return false;
  }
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

bool TBuildDriver::WriteAndRunBatch(const std::string& target, const std::vector<std::string>& sources,
                                    bool saveEditors) {
  {
    const std::string batchPath = BatchFile(target);
    TBatchWriter batch(batchPath);
    if (!WriteSetLines(batch)) {
      Host.ShowMessage(buildtext::CannotCreateFile + batchPath);
      return false;
    }
    DeleteIfExists(ChangeExt(target, ".HEX"));
    for (const std::string& source : sources) {
      DeleteIfExists(ListingFile(target, source));
      if (saveEditors && !SaveEditors(source)) return false;
      if (!AddCompileLine(batch, source)) return false;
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
  Runner.RunBatch(BatchFile(target), Option.CmdShow);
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
  BuildOK = parser.BuildOK;
}

bool TBuildDriver::CompileLink(const std::string& activeSource) {
  BuildOK = false;
  // Without a project there must be a source to build (the commands are
  // disabled otherwise); never write a batch file named after nothing.
  if (!Project.IsOpen() && activeSource.empty()) return false;
  bool built = Project.IsOpen() ? BuildProject() : BuildFile(activeSource);
  if (!built) return false;
  ParseOutputs();
  return true;
}

}  // namespace wb51
