/*
 * Runs an external tool with its output captured in a file, and finds tools on PATH. On POSIX the
 * child is spawned with standard output opened on the file and standard error duplicated onto it,
 * then waited for, with an optional kill at a time limit. On Windows the command goes through the
 * shell with redirection, and the time limit is not applied.
 */
#include "ProcessRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Handed to posix_spawn so the child inherits this process's environment.
extern char** environ;
#endif

namespace wb51::c51 {

namespace fs = std::filesystem;

#ifndef _WIN32

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
               int timeoutSeconds) {
  std::vector<char*> argv;
  // argv[0] is the program itself; the casts fit posix_spawn's char* array, and the strings live
  // until the call returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output file is created or emptied, with mode 0644 before the umask.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error is joined to the same file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so program must be a path; FindOnPath gives one.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (timeoutSeconds > 0) {
    // Poll, sleeping a little longer each time (the tools end within
    // milliseconds, a hung one is killed at the limit).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The pause doubles from 100 microseconds, through 200, 400 and on to 3200, then stays at 5
    // milliseconds.
    auto pause = std::chrono::microseconds(100);
    for (;;) {
      pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) return -1;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        // Waits for the killed child so it does not stay a zombie, retrying on EINTR.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return TimedOut;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
  } else {
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal death gives 128 plus the signal number, as shells report it: signal 11 gives 139.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

#else

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
               int /*timeoutSeconds*/) {
  // cmd /c ""program" "arg" ... > "output" 2>&1"
  std::string line = "\"\"" + program + "\"";
  for (const std::string& a : args) line += " \"" + a + "\"";
  line += " > \"" + outputFile + "\" 2>&1\"";
  // The result is std::system's, so it is not the -1 or TimedOut convention above.
  return std::system(line.c_str());
}

#endif

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
#ifdef _WIN32
  const char sep = ';';
  const std::string suffix = ".exe";
#else
  const char sep = ':';
  const std::string suffix;
#endif
  std::string p = path;
  size_t start = 0;
  // <= lets an empty entry after a trailing separator be seen; the end > start test below skips
  // empty entries.
  while (start <= p.size()) {
    size_t end = p.find(sep, start);
    if (end == std::string::npos) end = p.size();
    fs::path candidate = fs::path(p.substr(start, end - start)) / (name + suffix);
    std::error_code ec;
    if (end > start && fs::is_regular_file(candidate, ec)) {
#ifndef _WIN32
      // On POSIX a regular file must also be executable to be chosen.
      if (access(candidate.c_str(), X_OK) == 0)
#endif
        return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

}  // namespace wb51::c51
