#include "toolchain/BatchRunner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "project/AtomicFile.h"
#include "toolchain/OutputParser.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace wb51 {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

#ifndef _WIN32
bool EndsWithExe(const std::string& name) { return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".EXE"; }

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
#endif

}  // namespace

std::vector<std::string> TBatchInterpreter::SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string TBatchInterpreter::ResolveProgram(const std::string& name, const std::string& searchPath) {
#ifdef _WIN32
  (void)searchPath;
  return name;
#else
  auto tryPath = [](const std::string& path) -> std::string {
    if (IsExecutableFile(path)) return path;
    if (EndsWithExe(path)) {
      std::string bare = path.substr(0, path.size() - 4);
      if (IsExecutableFile(bare)) return bare;
    }
    return {};
  };
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return tryPath(name);
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t stop = searchPath.find(':', start);
    if (stop == std::string::npos) stop = searchPath.size();
    std::string dir(searchPath, start, stop - start);
    if (dir.empty()) dir.push_back('.');
    dir.push_back('/');
    dir.append(name);
    std::string found = tryPath(dir);
    if (!found.empty()) return found;
    start = stop + 1;
  }
  return {};
#endif
}

bool TBatchInterpreter::RunBatch(const std::string& batchFile, int /*cmdShow*/) {
  Problems.clear();
  std::optional<std::string> text = ReadWholeFile(batchFile);
  if (!text) {
    Problems.push_back("cannot read " + batchFile);
    return false;
  }

  // The environment the commands see; names compared as the platform does.
  std::vector<std::pair<std::string, std::string>> env;
#ifndef _WIN32
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
#endif
  auto find = [&env](const std::string& name) {
    return std::find_if(env.begin(), env.end(), [&](const auto& kv) { return kv.first == name; });
  };

  for (const std::string& rawLine : SplitToolOutputLines(*text)) {
    std::string_view line = Trim(rawLine);
    if (line.empty()) continue;
    std::string upper = Upper(line);
    if (upper == "ECHO OFF" || upper == "CLS") continue;
    if (upper.rfind("SET ", 0) == 0) {
      std::string_view assignment = Trim(line.substr(4));
      size_t eq = assignment.find('=');
      if (eq == std::string_view::npos || eq == 0) continue;
      std::string name(assignment.substr(0, eq));
      std::string value(assignment.substr(eq + 1));
      auto it = find(name);
      if (name == "PATH") {
        // Put the tool directory first but keep the system's programs.
        if (value.empty()) continue;
        if (it != env.end() && !it->second.empty()) value += ":" + it->second;
      }
      if (value.empty()) {
        if (it != env.end()) env.erase(it);
      } else if (it != env.end()) {
        it->second = value;
      } else {
        env.emplace_back(name, value);
      }
      continue;
    }

    std::vector<std::string> argv = SplitWords(line);
    if (argv.empty()) continue;
    auto pathIt = find("PATH");
    std::string program = ResolveProgram(argv[0], pathIt == env.end() ? std::string() : pathIt->second);
    if (program.empty()) {
      Problems.push_back("program not found: " + argv[0]);
      continue;
    }
    std::vector<std::string> envList;
    envList.reserve(env.size());
    for (const auto& [name, value] : env) envList.push_back(name + "=" + value);
    if (Runner.Run(program, argv, envList) < 0) Problems.push_back("cannot start " + program);
  }
  return true;
}

#ifndef _WIN32

int TSpawnProcessRunner::Run(const std::string& program, const std::vector<std::string>& argv,
                             const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (StdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, StdoutFd, STDOUT_FILENO);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

std::unique_ptr<IBatchRunner> MakeBatchRunner(int childStdoutFd) {
  struct TOwningInterpreter : IBatchRunner {
    TSpawnProcessRunner Spawner;
    TBatchInterpreter Interpreter{Spawner};
    bool RunBatch(const std::string& batchFile, int cmdShow) override {
      return Interpreter.RunBatch(batchFile, cmdShow);
    }
  };
  auto runner = std::make_unique<TOwningInterpreter>();
  runner->Spawner.StdoutFd = childStdoutFd;
  return runner;
}

#else

namespace {
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}
}  // namespace

bool TWindowsBatchRunner::RunBatch(const std::string& batchFile, int cmdShow) {
  static const WORD showModes[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = showModes[cmdShow >= 0 && cmdShow <= 3 ? cmdShow : 1];
  PROCESS_INFORMATION pi{};
  // cmd /c strips the outer pair of quotes, so the path is quoted twice.
  std::wstring commandLine = L"cmd.exe /c \"\"" + Wide(batchFile) + L"\"\"";
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &si, &pi))
    return false;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

std::unique_ptr<IBatchRunner> MakeBatchRunner(int) { return std::make_unique<TWindowsBatchRunner>(); }

#endif

}  // namespace wb51
