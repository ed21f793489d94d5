/*
 * Gives each object-code test its own empty scratch directory, named after the process id, the
 * suite and the test. It also sets up an OMF model wired to a CPU image whose writer records every
 * code range it is asked to write. Tests write source files and OMF objects into that directory
 * and load them through the model. They then inspect the module tree, the CPU image and the
 * recorded ranges. TearDown removes the directory again.
 */
#pragma once
// Shared pieces of the object-code tests: a target image with a recording
// writer, a recording host, and a scratch directory for fixture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <process.h>
// Maps the POSIX name onto the Windows runtime function so SetUp can use one spelling on both
// platforms.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "mcu/Cpu.h"
#include "objcode/Omf.h"
#include "support/OmfWriter.h"
#include "support/RecordingHost.h"

namespace wb51 {
// Load outcomes print by name in failure messages.
inline void PrintTo(TLoadOutcome outcome, std::ostream* out) {
  // Indexed by the outcome's numeric value; any value past the table prints "?".
  static const char* const Names[] = {"Loaded", "Cancelled", "UnknownType", "CannotOpen", "TooLarge", "SourceMissing"};
  const auto index = static_cast<size_t>(outcome);
  *out << (index < std::size(Names) ? Names[index] : "?");
}
}  // namespace wb51

namespace wb51::test {

class TRecordingWriter : public ITargetWriter {
 public:
  std::vector<std::pair<uint16_t, uint16_t>> CodeRanges;
  bool WriteSfr(uint8_t) override { return true; }
  bool WriteIRamRange(uint8_t, uint16_t) override { return true; }
  // Ranges are kept in call order, so tests can check which pieces the loader pushed to the target
  // and how it split them.
  bool WriteCodeRange(uint16_t address, uint16_t length) override {
    CodeRanges.emplace_back(address, length);
    return true;
  }
};

class ObjcodeTest : public ::testing::Test {
 protected:
  // Removing first clears leftovers from an earlier run with the same process id. The writer must
  // be attached before any load so that content records reach it.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("wb51-objcode-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    cpu_.Writer = &writer_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return PathOf(name);
  }
  std::string WriteOmf(const std::string& name, const TOmfWriter& w) const {
    w.Save(PathOf(name));
    return PathOf(name);
  }
  // Loads an object built by w (through LoadFile, as the workbench does).
  TLoadOutcome LoadOmf(const TOmfWriter& w, const std::string& name = "prog.omf") {
    return omf_.LoadFile(WriteOmf(name, w)).Outcome;
  }
  const TDefModuleInfo& Module(size_t i) const { return *omf_.Modules.at(i); }
  static std::vector<int32_t> LinesOf(const TDefModuleInfo& m) { return m.Lines.Items(); }

  std::filesystem::path dir_;
  TCPU cpu_;
  TRecordingWriter writer_;
  TRecordingHost host_;
  // Declared after cpu_ and host_, so both exist before the model that takes them is constructed.
  TOmf omf_{cpu_, host_};
};

}  // namespace wb51::test
