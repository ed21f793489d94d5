#pragma once
// Reference programs the differential and tool tests run (s51, sdcc,
// sdas8051, as31): finding one on PATH and running a command line through
// the shell. On Windows neither is available and the tests that need them
// skip.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace wb51::test {

// The full path of an executable program on PATH; empty when there is none.
inline std::string FindProgram(const std::string& name) {
#if defined(_WIN32)
  (void)name;
  return {};
#else
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
#endif
}

// Runs a shell command line with standard error joined to standard output;
// returns the exit status (-1 when it could not start) and the output.
inline int RunShell(const std::string& command, std::string& output) {
  output.clear();
#if defined(_WIN32)
  (void)command;
  return -1;
#else
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  return ::pclose(pipe);
#endif
}

}  // namespace wb51::test
