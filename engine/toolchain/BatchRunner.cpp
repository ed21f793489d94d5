/*
 * Runs the build's batch file. Outside Windows, TBatchInterpreter reads the file itself. It keeps
 * its own environment list, applies the allowed SET lines to it, skips echo and cls, and splits
 * every other line into words. The first word must resolve to a tool-chain program in the
 * directory named by the first SET PATH, and the interpreter starts that program through its
 * IProcessRunner. TSpawnProcessRunner starts each program with posix_spawn and waits for it with
 * waitpid, and MakeBatchRunner owns both objects. On Windows the whole file instead goes to
 * cmd.exe in a new console window.
 */
#include "toolchain/BatchRunner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/ControlChars.h"
#include "common/FileBytes.h"
#include "common/PathNames.h"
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
// The process environment, copied into the interpreter's own list at the start of each run.
extern char** environ;
#endif

namespace wb51 {

namespace {

namespace fs = std::filesystem;

// The tool chain's programs, the only ones a batch line may start.
const char* const ToolNames[] = {"A51", "C51", "L51", "OH51"};
// The variables a SET line may set.
const char* const SetNames[] = {"PATH", "C51LIB", "C51INC"};

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127, such as GBK text, away from toupper's
  // undefined behaviour for negative values.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Only space and tab separate words; any other whitespace stays inside a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The size check needs at least one character before the extension, so ".exe" alone is not taken.
// Example: "a51.Exe" matches.
bool EndsWithExe(std::string_view name) { return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".EXE"; }

bool IsToolName(std::string_view fileName) {
  std::string upper = Upper(fileName);
  // Only one ".exe" is removed. Example: "c51.exe" becomes "C51" and matches, but "C51.EXE.EXE"
  // becomes "C51.EXE" and does not.
  if (EndsWithExe(upper)) upper.resize(upper.size() - 4);
  return std::find(std::begin(ToolNames), std::end(ToolNames), upper) != std::end(ToolNames);
}

bool IsExecutableFile(const std::string& path) {
#ifdef _WIN32
  std::error_code ec;
  return fs::is_regular_file(PathFromUtf8(path), ec);
#else
  struct stat st {};
  // Outside Windows the file must be regular and executable for this process; on Windows a regular
  // file is enough.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
#endif
}

// Whether dir names the tool directory, also when neither exists.
bool IsToolDirectory(const std::string& dir, const std::string& toolDir) {
  // Without a SET PATH no directory can match, so ResolveTool refuses any command word that has a
  // directory.
  if (toolDir.empty()) return false;
  std::error_code ec;
  const fs::path a = PathFromUtf8(dir), b = PathFromUtf8(toolDir);
  // equivalent reports false when either path does not exist. In that case the two spellings are
  // compared after being made absolute and normalized, so "bin/" and "./bin" compare equal.
  if (fs::equivalent(a, b, ec)) return true;
  auto normal = [](const fs::path& p) {
    std::error_code e;
    fs::path n = fs::absolute(p, e).lexically_normal();
    return n.has_filename() ? n : n.parent_path();  // "dir/" is "dir"
  };
  return normal(a) == normal(b);
}

}  // namespace

// Example: `C51.exe "my file.c" DB` gives three words, the second without its quotes; `""` gives
// one empty word; `"a"b`, `a"b` and an unclosed quote give nullopt.
std::optional<std::vector<std::string>> TBatchInterpreter::SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return std::nullopt;  // no partner
      word.assign(line.substr(i + 1, close - i - 1));
      i = close + 1;
      if (i < line.size() && !IsBlank(line[i])) return std::nullopt;  // "a"b
    } else {
      size_t end = i;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      word.assign(line.substr(i, end - i));
      i = end;
      if (word.find('"') != std::string::npos) return std::nullopt;  // a"b
    }
    for (char c : word)
      if (IsControlChar(c)) return std::nullopt;
    words.push_back(std::move(word));
  }
  return words;
}

TBatchInterpreter::TToolProgram TBatchInterpreter::ResolveTool(const std::string& word, const std::string& toolDir) {
  size_t nameStart = word.size();
  while (nameStart > 0 && !IsPathSeparator(word[nameStart - 1])) --nameStart;
  // The name is whatever follows the last path separator; an empty name means the word ended in a
  // separator.
  const std::string name = word.substr(nameStart);
  if (name.empty() || !IsToolName(name)) return {TLookup::NotATool, {}};
  const std::string dir = ExtractDir(word);
  if (!dir.empty() && !IsToolDirectory(dir, toolDir)) return {TLookup::NotATool, {}};
  // With no tool directory nothing is searched, and a bare tool name is reported as not found
  // under the word itself.
  if (toolDir.empty()) return {TLookup::NotFound, word};
  // The lookup uses the name as written, joined to toolDir, even when the word gave another
  // spelling of that directory.
  const std::string path = JoinPath(toolDir, name);
  if (IsExecutableFile(path)) return {TLookup::Found, path};
  if (EndsWithExe(path)) {
    std::string bare = path.substr(0, path.size() - 4);
    if (IsExecutableFile(bare)) return {TLookup::Found, bare};
  }
  return {TLookup::NotFound, path};
}

bool TBatchInterpreter::RunBatch(const std::string& batchFile, int /*cmdShow*/) {
  // Cleared first, so LastProblems reports only this run.
  Problems.clear();
  TFileText text = ReadTextFile(batchFile);
  if (!text.Bytes) {
    Problems.push_back(text.TooLarge ? text.Error : batchtext::CannotRead + batchFile);
    return false;
  }

  // The environment the commands see.
  std::vector<std::pair<std::string, std::string>> env;
#ifndef _WIN32
  // Entries without '=' are skipped. On Windows env starts empty, so commands see only the SET
  // variables.
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
#endif
  auto find = [&env](const std::string& name) {
    // Names are compared exactly, so an inherited variable matches a SET name only when it is
    // spelled in capitals.
    return std::find_if(env.begin(), env.end(), [&](const auto& kv) { return kv.first == name; });
  };
  // An empty SET PATH= still sets toolDir (to empty), so a second SET PATH is refused even then.
  std::optional<std::string> toolDir;  // set by the first SET PATH

  // Called before each line and after each command. A cancel adds one Cancelled problem, and the
  // caller ends the loop.
  auto stopped = [this] {
    if (!Runner.StopRequested()) return false;
    Problems.push_back(batchtext::Cancelled);
    return true;
  };
  for (const std::string& rawLine : SplitToolOutputLines(*text.Bytes)) {
    if (stopped()) break;
    // Blanks at the end stay: they belong to a SET value (as cmd keeps them).
    const std::string_view line = TrimLeft(rawLine);
    auto refuse = [&] { Problems.push_back(batchtext::Refused + MakeControlCharsVisible(line)); };
    if (Trim(line).empty()) continue;
    // A control character other than a tab refuses the line and stops the rest of the batch; the
    // refused text is shown with its control characters made visible.
    if (std::find_if(line.begin(), line.end(), [](char c) { return IsControlChar(c) && c != '\t'; }) != line.end()) {
      refuse();
      break;
    }
    const std::string upper = Upper(Trim(line));
    // The "ECHO " prefix covers "echo off" and "echo text"; a form like "ECHO." has no blank, so
    // it is treated as a command and refused.
    if (upper == "CLS" || upper == "ECHO" || upper.rfind("ECHO ", 0) == 0) continue;
    if (upper.rfind("SET ", 0) == 0) {
      std::string_view assignment = TrimLeft(line.substr(4));
      size_t eq = assignment.find('=');
      // A missing '=' gives an empty name, which is not in SetNames and so is refused; past this
      // check eq is always a real position.
      const std::string name = eq == std::string_view::npos ? std::string() : Upper(Trim(assignment.substr(0, eq)));
      if (std::find(std::begin(SetNames), std::end(SetNames), name) == std::end(SetNames) ||
          (name == "PATH" && toolDir)) {
        refuse();
        break;
      }
      // The value comes from line, which was trimmed only on the left, so trailing blanks stay in
      // it.
      std::string value(assignment.substr(eq + 1));
      auto it = find(name);
      if (name == "PATH") {
        toolDir = value;
        // The tool directory first, the system's programs still reachable.
        if (value.empty()) continue;
        // Example: "SET PATH=/opt/c51/bin" with an inherited PATH of "/usr/bin" gives
        // "/opt/c51/bin:/usr/bin". An empty value leaves the inherited PATH unchanged.
        if (it != env.end() && !it->second.empty()) value += ":" + it->second;
      }
      // For C51LIB and C51INC, an empty value removes the variable.
      if (value.empty()) {
        if (it != env.end()) env.erase(it);
      } else if (it != env.end()) {
        it->second = value;
      } else {
        env.emplace_back(name, value);
      }
      continue;
    }

    std::optional<std::vector<std::string>> argv = SplitWords(line);
    const TToolProgram tool =
        argv && !argv->empty() ? ResolveTool((*argv)[0], toolDir.value_or(std::string())) : TToolProgram{};
    if (tool.Result == TLookup::NotATool) {
      refuse();
      break;
    }
    if (tool.Result == TLookup::NotFound) {
      Problems.push_back(batchtext::NotFound + tool.Path);
      // A missing program does not end the batch; the next line still runs.
      continue;
    }
    std::vector<std::string> envList;
    envList.reserve(env.size());
    // The list is rebuilt for each command, so a SET line affects only the commands after it.
    for (const auto& [name, value] : env) envList.push_back(name + "=" + value);
    const int status = Runner.Run(tool.Path, *argv, envList);
    // A command that ended because of a cancel is not judged by its status.
    if (stopped()) break;
    if (status < 0)
      Problems.push_back(batchtext::CannotStart + tool.Path);
    else if (status > 0)
      Problems.push_back(std::string(batchtext::Failed) + "（退出码 " + std::to_string(status) + "）：" + tool.Path);
  }
  // True even when problems were recorded; false only when the file could not be read.
  return true;
}

#ifndef _WIN32

int TSpawnProcessRunner::Run(const std::string& program, const std::vector<std::string>& argv,
                             const std::vector<std::string>& env) {
  std::vector<char*> args;
  // posix_spawn takes non-const char pointers. The strings live in argv and env for the whole
  // call, and both arrays end with nullptr as exec requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 happens only in the child; the parent's descriptors stay as they were.
  if (StdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, StdoutFd, STDOUT_FILENO);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so program must be a path, such as the one ResolveTool
  // builds.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;

  int status = 0;
  // waitpid is retried when a signal interrupts it; any other error counts as "could not start".
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Example: a child killed by signal 9 gives 137. The result is always above 0, so it is reported
  // as a failure.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

std::unique_ptr<IBatchRunner> MakeBatchRunner(int childStdoutFd) {
  struct TOwningInterpreter : IBatchRunner {
    TSpawnProcessRunner Spawner;
    // Spawner is declared before Interpreter, so it is built first and destroyed last, and the
    // reference Interpreter keeps stays valid.
    TBatchInterpreter Interpreter{Spawner};
    bool RunBatch(const std::string& batchFile, int cmdShow) override {
      return Interpreter.RunBatch(batchFile, cmdShow);
    }
    std::vector<std::string> LastProblems() const override { return Interpreter.Problems; }
  };
  auto runner = std::make_unique<TOwningInterpreter>();
  // Set before any run; Run reads StdoutFd on every call.
  runner->Spawner.StdoutFd = childStdoutFd;
  return runner;
}

#else

namespace {
std::wstring Wide(const std::string& utf8) {
  // The empty case returns early. Otherwise the first call measures the wide length and the second
  // converts into a buffer of that size.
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
  // cmdShow 0 to 3 indexes the table (2 gives SW_SHOWMINIMIZED); any other value gives
  // SW_SHOWNORMAL.
  si.wShowWindow = showModes[cmdShow >= 0 && cmdShow <= 3 ? cmdShow : 1];
  PROCESS_INFORMATION pi{};
  // cmd /c strips the outer pair of quotes, so the path is quoted twice.
  std::wstring commandLine = L"cmd.exe /c \"\"" + Wide(batchFile) + L"\"\"";
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &si, &pi))
    return false;
  // There is no timeout, and cmd's exit code is not read, so true only means that cmd started and
  // ended.
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

// The descriptor argument is not used on Windows.
std::unique_ptr<IBatchRunner> MakeBatchRunner(int) { return std::make_unique<TWindowsBatchRunner>(); }

#endif

}  // namespace wb51
