#include "ProgramLoad.h"

#include <filesystem>

#include "Args.h"
#include "Command.h"

namespace wb51::cli {

bool LoadProgramWithDebugInfo(const std::string& path, std::optional<uint16_t> at, TLoadedProgram& program,
                              std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot open '" + path + "'";
    return false;
  }
  program.Host.NumberAnswer = at.value_or(0);
  try {
    if (program.Omf.LoadFile(path) != 0) {
      error = "cannot load '" + path + "'";
      return false;
    }
  } catch (const TFileError& e) {
    if (e.Path == path) {
      error = e.what();
      return false;
    }
    program.SourceError = e.what();
  }
  return true;
}

int RunOnLoadedProgram(const std::string& command, const std::vector<std::string>& argv,
                       const std::function<void(const TLoadedProgram&)>& print) {
  TArgs args;
  std::string error;
  if (!args.Parse(argv, {"at"}, error)) return ReportError(command, error, ExitUsage);
  if (args.Positional().size() != 1) return ReportError(command, "expected exactly one FILE argument", ExitUsage);
  std::optional<uint16_t> at;
  if (!args.Address("at", at, error)) return ReportError(command, error, ExitUsage);

  TLoadedProgram program;
  if (!LoadProgramWithDebugInfo(args.Positional()[0], at, program, error))
    return ReportError(command, error, ExitFailed);
  print(program);
  if (program.SourceError) return ReportError(command, *program.SourceError, ExitFailed);
  return ExitOk;
}

}  // namespace wb51::cli
