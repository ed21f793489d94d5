#include "RunOutputs.h"

#include "Args.h"
#include "ProgramLoad.h"
#include "objcode/WatchValue.h"

namespace wb51::cli {

bool ParseSaveRequest(const std::string& option, const std::string& text, TMemoryArea area, TSaveRequest& request,
                      std::string& error) {
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  uint16_t from = 0, to = 0;
  if (second == std::string::npos || second + 1 >= text.size() || !ParseAddress(text.substr(0, first), from) ||
      !ParseAddress(text.substr(first + 1, second - first - 1), to)) {
    error = "bad value '" + text + "' for --" + option + " (FROM:TO:FILE expected, addresses hexadecimal)";
    return false;
  }
  request = {area, from, to, text.substr(second + 1)};
  return true;
}

bool SaveRequested(const TCPU& cpu, const TSaveRequest& request, std::string& error) {
  switch (SaveMemoryFile(request.File, AreaImage(cpu, request.Area), request.From, request.To)) {
    case TSaveResult::Saved:
      return true;
    case TSaveResult::CannotCreate:
      error = "cannot create '" + request.File + "'";
      return false;
    case TSaveResult::WriteFailed:
      error = "cannot write '" + request.File + "'";
      return false;
    case TSaveResult::ReadFailed:  // wb51 has no emulator to read from
      error = "cannot read the memory to save in '" + request.File + "'";
      return false;
  }
  return false;
}

bool WatchLines(const std::string& path, std::optional<uint16_t> at, TCPU& cpu, const std::vector<std::string>& names,
                std::vector<std::string>& lines, std::string& error) {
  // The tree comes with a load of its own into a scratch image; the values
  // come from the image that ran.
  TLoadedProgram program;
  program.Host.Quiet = true;  // the run's own load has reported a missing source
  if (!LoadProgramWithDebugInfo(path, at, program, error)) return false;
  for (const std::string& name : names) lines.push_back(WatchLine(program.Omf, cpu, nullptr, name, cpu.PC));
  return true;
}

}  // namespace wb51::cli
