#pragma once
// wb51 sub-commands register themselves here; each lives in its own file
// (CmdRun.cpp, CmdDisasm.cpp, ...) and defines a static TCommandRegistrar.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace wb51::cli {

// Exit codes shared by every sub-command.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Prints "wb51 COMMAND: MESSAGE" as one line on standard error and returns
// `code`: how every sub-command reports a failure.
inline int ReportError(const std::string& command, const std::string& message, int code = ExitUsage) {
  std::fprintf(stderr, "wb51 %s: %s\n", command.c_str(), message.c_str());
  return code;
}

struct TCommand {
  std::string Name;
  std::string Usage;  // one line, shown by "wb51 --help"
  std::function<int(const std::vector<std::string>& args)> Run;
};

std::vector<TCommand>& Commands();

struct TCommandRegistrar {
  explicit TCommandRegistrar(TCommand command) { Commands().push_back(std::move(command)); }
};

}  // namespace wb51::cli
