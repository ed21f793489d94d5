#pragma once
// What loading a program file came to, said once: the loaders decide it,
// the workbench shows its message and the command line reports it.
#include <cstdint>
#include <string>
#include <utility>

namespace wb51 {

enum class TLoadOutcome : uint8_t {
  Loaded,         // the program is in the target
  Cancelled,      // the start address of a binary image was not given: nothing loaded
  UnknownType,    // the extension names no program format
  CannotOpen,     // the program file itself cannot be read
  TooLarge,       // a binary image does not fit above its start address
  SourceMissing,  // the code is loaded, but a module's source or listing file is not
};

struct TLoadResult {
  TLoadOutcome Outcome = TLoadOutcome::Loaded;
  // The file the outcome is about: the program file, or the missing source.
  std::string Path;
  // The message the user is shown; empty when there is nothing to say.
  std::string Message;
  // Why a file could not be read ("no such file", "it is a directory",
  // "cannot be read"), for the command line's one-line errors.
  std::string Reason;

  // The load counts as done (a cancelled binary load loads nothing and
  // still does).
  bool Succeeded() const { return Outcome == TLoadOutcome::Loaded || Outcome == TLoadOutcome::Cancelled; }
  // The program's code went into the target, possibly without source lines.
  bool CodeLoaded() const { return Outcome == TLoadOutcome::Loaded || Outcome == TLoadOutcome::SourceMissing; }

  static TLoadResult Done() { return {}; }
  static TLoadResult Failed(TLoadOutcome outcome, std::string path, std::string message, std::string reason = {}) {
    return {outcome, std::move(path), std::move(message), std::move(reason)};
  }
};

}  // namespace wb51
