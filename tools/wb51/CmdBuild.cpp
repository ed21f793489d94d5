// wb51 build: builds a project (.PRJ) or a single source headless with the
// external tool chain, prints the lines the build-message window would
// list, and exits 0 exactly when the linker reported success and every tool
// ran and ended well. Refusals and tool problems also go to standard error.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Args.h"
#include "Command.h"
#include "common/FileExtension.h"
#include "common/Host.h"
#include "common/PathNames.h"
#include "project/Option.h"
#include "project/Project.h"
#include "toolchain/BatchRunner.h"
#include "toolchain/BuildDriver.h"
#include "toolchain/BuildMessageList.h"

namespace wb51::cli {

namespace {

namespace fs = std::filesystem;

int RunBuild(const std::vector<std::string>& argv) {
  TArgs args;
  std::string error;
  if (!args.Parse(argv, {"bin-path"}, error)) return ReportError("build", error);
  if (args.Positional().size() != 1) return ReportError("build", "expected exactly one FILE argument");

  // The build makes the target's directory current, so every path given
  // relative to the start directory is made absolute first.
  std::error_code ec;
  const fs::path file = fs::absolute(PathFromUtf8(args.Positional()[0]), ec).lexically_normal();
  if (ec || !fs::is_regular_file(file, ec)) return ReportError("build", "cannot open " + args.Positional()[0]);
  const std::string target = PathToUtf8(file);

  // The settings of the current directory, or the defaults. The working
  // directory stored there is not applied: it would move relative paths.
  TOption option(PathToUtf8(fs::current_path(ec) / TOption::DefaultFileName));
  option.ApplyWorkingDirectory = false;
  option.Load();
  for (const std::string& problem : option.LoadProblems) ReportError("build", problem);
  if (auto binPath = args.Option("bin-path")) {
    if (binPath->empty()) return ReportError("build", "--bin-path needs a directory");
    option.BinPath = PathToUtf8(fs::absolute(PathFromUtf8(*binPath), ec).lexically_normal());
  }

  TProject project;
  if (UpperCaseExtension(target) == ".PRJ") {
    const int loaded = project.LoadFromFile(target);
    for (const std::string& problem : project.LoadProblems) ReportError("build", problem);
    if (loaded != 0) {
      project.FileName.clear();
      return ReportError("build", "cannot read " + args.Positional()[0], ExitFailed);
    }
    option.LibNames = project.Libs;
  }

  TConsoleHost host;  // messages go to standard error
  TBuildMessageList messages;
  // The tools' own output goes to standard error, so standard output holds
  // exactly the message list.
  std::unique_ptr<IBatchRunner> runner = MakeBatchRunner(2);
  TBuildDriver driver(option, project, host, messages, *runner);
  const bool built = driver.CompileLink(project.IsOpen() ? std::string() : target);
  project.FileName.clear();  // a headless build never rewrites the project file

  // Refused inputs, stale results that could not be removed, and tools
  // that were missing, could not start or failed go to standard error too
  // (a refused build prints nothing on standard output).
  for (const std::string& problem : driver.Problems) ReportError("build", problem);
  if (!built) return ExitFailed;
  for (const std::string& line : messages.Lines) std::printf("%s\n", line.c_str());
  if (std::fflush(stdout) != 0) return ExitFailed;
  return driver.BuildOK ? ExitOk : ExitFailed;
}

const TCommandRegistrar Registrar({"build", "build FILE [--bin-path DIR]", RunBuild});

}  // namespace

}  // namespace wb51::cli
