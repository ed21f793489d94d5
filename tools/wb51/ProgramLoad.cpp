#include "ProgramLoad.h"

#include <filesystem>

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

}  // namespace wb51::cli
