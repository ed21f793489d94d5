// wb51: the workbench's headless command line, for automatic checking of
// student programs and for differential testing.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Command.h"
#include "project/Option.h"

namespace wb51::cli {
std::vector<TCommand>& Commands() {
  static std::vector<TCommand> commands;
  return commands;
}
}  // namespace wb51::cli

using namespace wb51::cli;

static void PrintHelp(FILE* out) {
  std::fprintf(out, "wb51: 8051 workbench command line\n\nUsage:\n");
  auto cmds = Commands();
  std::sort(cmds.begin(), cmds.end(), [](const TCommand& a, const TCommand& b) { return a.Name < b.Name; });
  for (const TCommand& c : cmds) std::fprintf(out, "  wb51 %s\n", c.Usage.c_str());
  std::fprintf(out, "\nAddresses are hexadecimal (0100, 0x0100 and 0100H are the same); counts are decimal.\n");
}

// The folder of this program (where the bundled tool chain is looked for).
static std::string ProgramFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = std::filesystem::absolute(argv0 ? argv0 : "", ec);
  return ec ? std::string() : self.parent_path().string();
}

int main(int argc, char** argv) {
  // Without an installed tool chain the one built beside this program is
  // the default tool directory.
  wb51::TOption::UseBundledToolchain(ProgramFolder(argv[0]));
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" || std::string(argv[1]) == "help") {
    PrintHelp(argc < 2 ? stderr : stdout);
    return argc < 2 ? ExitUsage : ExitOk;
  }
  std::string name = argv[1];
  for (const TCommand& c : Commands()) {
    if (c.Name != name) continue;
    try {
      return c.Run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
      return ReportError(name, e.what(), ExitFailed);
    }
  }
  std::fprintf(stderr, "wb51: unknown command '%s' (try wb51 --help)\n", name.c_str());
  return ExitUsage;
}
