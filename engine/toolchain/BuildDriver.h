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
constexpr const char* CannotRemoveOldResult = "不能删除上次编译留下的文件：";
constexpr const char* CannotRunBatch = "不能运行批处理文件：";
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
  // What went wrong in the last build beyond the tools' own diagnostics:
  // inputs refused before anything was written (a control character, a
  // double quote...), results of an earlier build that could not be
  // removed, tools that could not be found or started or that ended with a
  // failure code. They are lines of the message list, and any of them
  // leaves BuildOK false.
  std::vector<std::string> Problems;

  // The whole build command: BuildOK cleared, BuildProject when a project
  // is open, else BuildFile(activeSource), then ParseOutputs. False when
  // the build was abandoned (Cancel at a save question, an unsupported
  // source, a batch file that cannot be created, inputs that cannot go into
  // a batch line, an old result that cannot be removed): then nothing was
  // run and nothing parsed; a refusal is shown in the message list and in
  // Problems.
  bool CompileLink(const std::string& activeSource);

  // Write the batch file and run it. False when abandoned. Before the batch
  // file is written every text that goes into it is checked
  // (CheckBuildInputs); before the tools run, the map, the program (".OMF",
  // ".HEX") and the objects that this build will make are removed, so what
  // the parser finds afterwards is this build's.
  bool BuildFile(const std::string& source);
  bool BuildProject();
  // Makes target's directory current and runs target's batch file; the
  // runner's problems become Problems.
  void RunBatch(const std::string& target);
  // Reads the listings and the map of the last build into the message
  // list, then adds Problems; BuildOK when the linker reported success and
  // there are no problems.
  void ParseOutputs();

  // The results of an earlier build of target that this one will make
  // again: map, program and HEX file in both spellings of their extension,
  // and the object of every source in target's directory.
  static std::vector<std::string> OldResults(const std::string& target, const std::vector<std::string>& sources);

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
  bool AddCompileLine(TBatchWriter& batch, const std::string& target, const std::string& source);
  // Writes target's batch file for sources (asking each source's save
  // question first when saveEditors is set) and runs it.
  bool WriteAndRunBatch(const std::string& target, const std::vector<std::string>& sources, bool saveEditors);
  // Shows the message list with the reasons a build did not run.
  void Refuse(const std::string& target, std::vector<std::string> problems);

  TOption& Option;
  TProject& Project;
  IHost& Host;
  IBuildMessages& Messages;
  IBatchRunner& Runner;
};

}  // namespace wb51
