#pragma once
// The build: writes one batch file with the tool command lines for the
// open project, or for a single source file when no project is open, runs
// it in the target's directory, then reads the tools' listings and map
// back (TOutputParser) and sets BuildOK.
#include <string>
#include <vector>

#include "toolchain/BuildInterfaces.h"

namespace wb51 {

class IHost;
class TOption;
class TProject;

namespace buildtext {
constexpr const char* Compiling = "正在编译，请稍等";
constexpr const char* BuildErrorsNoLoad = "编译连接产生错误，不能装载";
constexpr const char* CannotCreateFile = "不能创建文件：";
}  // namespace buildtext

class TBuildDriver {
 public:
  TBuildDriver(TOption& option, TProject& project, IHost& host, IBuildMessages& messages, IBatchRunner& runner)
      : Option(option), Project(project), Host(host), Messages(messages), Runner(runner) {}

  // Optional: the source editors (save questions) and the main window's
  // caption while the tools run.
  IEditorSaver* Editors = nullptr;
  IBuildStatus* Status = nullptr;

  std::string CurrentFile;  // the source built by the last single-file build
  bool BuildOK = false;
  int Warnings = 0;  // counters of the last parsed build
  int Errors = 0;

  // The whole build command: BuildOK cleared, BuildProject when a project
  // is open, else BuildFile(activeSource), then ParseOutputs. False when
  // the build was abandoned (Cancel at a save question, an unsupported
  // source, a batch file that cannot be created): then nothing was run
  // and nothing parsed.
  bool CompileLink(const std::string& activeSource);

  // Write the batch file and run it. False when abandoned.
  bool BuildFile(const std::string& source);
  bool BuildProject();
  // Makes target's directory current and runs target's batch file.
  void RunBatch(const std::string& target);
  // Reads the listings and the map of the last build into the message list.
  void ParseOutputs();

  // The build target: the project file when a project is open, else CurrentFile.
  std::string Target() const;
  // The sources of the build: the project's files, or CurrentFile.
  std::vector<std::string> Sources() const;
  // The program to load after a successful build: the target with ".omf"
  // (the linker's ".OMF" when only that spelling exists).
  std::string OutputFile() const;

  // Where the tools write source's listing: they run in target's directory
  // and are told "PR(<base>.LST)", so that is source with ".LST" when the
  // source lies in that directory, else <target dir>/<base>.LST.
  static std::string ListingFile(const std::string& target, const std::string& source);
  static std::string BatchFile(const std::string& target);

 private:
  class TBatchWriter;
  bool WriteSetLines(TBatchWriter& batch);
  bool SaveEditors(const std::string& source);
  bool AddCompileLine(TBatchWriter& batch, const std::string& source);
  // Writes target's batch file for sources (asking each source's save
  // question first when saveEditors is set) and runs it.
  bool WriteAndRunBatch(const std::string& target, const std::vector<std::string>& sources, bool saveEditors);

  TOption& Option;
  TProject& Project;
  IHost& Host;
  IBuildMessages& Messages;
  IBatchRunner& Runner;
};

}  // namespace wb51
