#pragma once
// What the build fuzzer and the corpus replay feed their input to: the
// settings reader and the project reader, into the build driver, which
// writes a real batch file that the batch interpreter then reads. No
// program is ever started: the interpreter's process runner only checks
// what it is asked to start. The checks abort (a finding for the fuzzer, a
// failed test for the replay):
//   - no line of a batch file the driver wrote holds a control character;
//   - a refused build writes no batch file;
//   - the interpreter starts only the tool chain's programs from the tool
//     directory, with arguments free of control characters, and refuses no
//     line of a batch file the driver wrote.
//
// Input: a flag byte, a 16-bit little-endian length n, n bytes of settings
// file, the rest a project file. Flags: bit 0 puts the test's tool
// directory into the settings (so the tools are found), bit 1 builds the
// first project entry as a single file (renamed into the scratch
// directory, so nothing outside it is written or deleted), bit 2 writes
// the settings' magic.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ControlChars.h"
#include "common/FileBytes.h"
#include "common/Host.h"
#include "common/PathNames.h"
#include "mcu/Cpu.h"
#include "project/Option.h"
#include "project/Project.h"
#include "toolchain/BatchRunner.h"
#include "toolchain/BuildDriver.h"
#include "toolchain/BuildMessageList.h"

namespace wb51::fuzz {

#define WB51_FUZZ_CHECK(condition)                                                       \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// A scratch directory with a tool directory of stand-ins (never run) and a
// work directory for the build, made once per process.
struct TBuildScratch {
  std::string Root, Bin, Work;
  TBuildScratch() {
    namespace fs = std::filesystem;
    Root = (fs::temp_directory_path() / ("wb51-fuzz-build-" + std::to_string(::getpid()))).string();
    Bin = Root + "/bin";
    Work = Root + "/work";
    fs::create_directories(Bin);
    fs::create_directories(Work);
    for (const char* tool : {"A51", "C51.exe", "L51", "OH51"}) {
      std::ofstream(Bin + "/" + tool) << "#!/bin/false\n";
      fs::permissions(Bin + "/" + tool, fs::perms::owner_all);
    }
  }
  ~TBuildScratch() {
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
};

inline TBuildScratch& Scratch() {
  static TBuildScratch scratch;
  return scratch;
}

// Checks every start the interpreter asks for; starts nothing.
class TCheckingRunner : public IProcessRunner {
 public:
  std::string Bin;
  int Calls = 0;
  int Run(const std::string& program, const std::vector<std::string>& argv, const std::vector<std::string>&) override {
    ++Calls;
    const std::string name = program.substr(program.find_last_of('/') + 1);
    WB51_FUZZ_CHECK(ExtractDir(program) == Bin);
    WB51_FUZZ_CHECK(name == "A51" || name == "C51.exe" || name == "L51" || name == "OH51");
    for (const std::string& arg : argv) WB51_FUZZ_CHECK(!HasControlChar(arg));
    return 0;
  }
};

inline void BuildFromBytes(const uint8_t* data, size_t size) {
  if (size < 3) return;
  TBuildScratch& scratch = Scratch();
  const uint8_t flags = data[0];
  const size_t settingsSize = std::min<size_t>(data[1] | data[2] << 8, size - 3);
  std::string settings(reinterpret_cast<const char*>(data + 3), settingsSize);
  const std::string projectBytes(reinterpret_cast<const char*>(data + 3 + settingsSize), size - 3 - settingsSize);

  static TCPU live, previous;
  TOption option({}, &live, &previous);
  option.ApplyWorkingDirectory = false;
  if ((flags & 4) && settings.size() >= 4) settings.replace(0, 4, "\x0C\x00\x02\x51", 4);
  if (settings.size() >= TOption::FixedBlockSize) option.Deserialize(settings);
  if (flags & 1) option.BinPath = scratch.Bin;

  TProject project;
  project.FileName = scratch.Work + "/P.PRJ";
  project.Deserialize(projectBytes);
  option.LibNames = project.Libs;
  std::string single;
  if (flags & 2) {
    const std::string entry = project.Files.empty() ? std::string("x.asm") : project.Files[0];
    single = JoinPath(scratch.Work, BaseName(entry) + ExtractExt(entry));
    project.FileName.clear();
  }

  TConsoleHost host;
  host.Quiet = true;
  TBuildMessageList messages;
  TCheckingRunner processes;
  processes.Bin = scratch.Bin;
  TBatchInterpreter interpreter(processes);
  TBuildDriver driver(option, project, host, messages, interpreter);
  const std::string target = project.IsOpen() ? project.FileName : single;
  const std::string batch = TBuildDriver::BatchFile(target);
  std::error_code ec;
  std::filesystem::remove(PathFromUtf8(batch), ec);

  const bool built = driver.CompileLink(single);
  std::optional<std::string> written = ReadWholeFile(batch);
  if (!built && !driver.Problems.empty()) WB51_FUZZ_CHECK(!written);  // refused: nothing written
  if (written) {
    std::string_view rest = *written;
    while (!rest.empty()) {
      const size_t end = rest.find("\r\n");
      WB51_FUZZ_CHECK(end != std::string_view::npos);  // every line ends in CR LF
      WB51_FUZZ_CHECK(!HasControlChar(rest.substr(0, end)));
      rest.remove_prefix(end + 2);
    }
  }
  if (built)
    for (const std::string& problem : driver.Problems)
      WB51_FUZZ_CHECK(problem.rfind(batchtext::Refused, 0) != 0);  // driver and interpreter agree
  project.FileName.clear();                                        // never saved
}

}  // namespace wb51::fuzz
