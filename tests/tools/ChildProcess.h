#pragma once
// Runs a built tool as a child process for the command-line tests: no shell
// is involved, so blanks in paths need no quoting. Standard output and
// standard error are captured through files in a scratch directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace wb51::test {

namespace fs = std::filesystem;

struct TToolResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(Out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

inline std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `exe args...` in `cwd` (the current directory when empty) with the
// environment extended by `extraEnv` ("NAME=value" entries).
inline TToolResult RunChild(const std::string& exe, const std::vector<std::string>& args, const fs::path& scratch,
                            const fs::path& cwd = {}, const std::vector<std::string>& extraEnv = {}) {
  const fs::path out = scratch / "child-stdout.txt", err = scratch / "child-stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStrings(extraEnv);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);

  TToolResult r;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << exe;
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadWholeFile(out);
  r.Err = ReadWholeFile(err);
  return r;
}

// A fixture with a fresh scratch directory per test, named after the test
// (with a blank in it, so every tool is exercised with such a path).
class TScratchDirTest : public ::testing::Test {
 protected:
  fs::path Dir;

  void SetUp() override {
    Dir = fs::temp_directory_path() / ("wb51 tool " + std::to_string(::getpid()) + " " +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                                       "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  TToolResult Wb51(const std::vector<std::string>& args) { return RunChild(WB51_EXE, args, Dir); }
};

}  // namespace wb51::test
