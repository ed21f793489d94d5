/*
 * Loads a program file together with its debug information and passes the result to a print
 * callback for the sub-commands that report on a program. RunOnLoadedProgram parses FILE and --at,
 * calls LoadProgramWithDebugInfo, runs the callback, and only then reports a missing source. A
 * loaded or cancelled load counts as success. A missing source is kept in SourceError, so the tree
 * built up to that point is still printed before exit code 1.
 */
#include "ProgramLoad.h"

#include "Args.h"
#include "Command.h"

namespace wb51::cli {

bool LoadProgramWithDebugInfo(const std::string& path, std::optional<uint16_t> at, TLoadedProgram& program,
                              std::string& error) {
  // The --at address reaches the loader as the host's number answer, 0000H when absent.
  program.Host.NumberAnswer = at.value_or(0);
  const TLoadResult result = program.Omf.LoadFile(path);
  // Only an unopenable file and other failed outcomes return false; each becomes one line naming
  // the path.
  switch (result.Outcome) {
    case TLoadOutcome::Loaded:
    case TLoadOutcome::Cancelled:
      return true;
    case TLoadOutcome::SourceMissing:
      program.SourceError = result.Message;
      return true;
    case TLoadOutcome::CannotOpen:
      error = "cannot open '" + path + "': " + result.Reason;
      return false;
    default:
      error = "cannot load '" + path + "': " + result.Message;
      return false;
  }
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
  // Checked after print, so whatever loaded is still shown; argument errors exit 2 and load
  // failures exit 1.
  if (program.SourceError) return ReportError(command, *program.SourceError, ExitFailed);
  return ExitOk;
}

}  // namespace wb51::cli
