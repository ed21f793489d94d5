// Damaged files of every kind the build reads: settings, projects,
// listings and maps made of random bytes load or parse without a crash or
// a read outside their buffers.
#include <gtest/gtest.h>

#include <random>

#include "BuildTestSupport.h"
#include "mcu/Cpu.h"
#include "project/Option.h"
#include "project/Project.h"
#include "toolchain/BuildMessageList.h"
#include "toolchain/OutputParser.h"

using namespace wb51;
using namespace wb51::test;

namespace {

std::string RandomBytes(std::mt19937& rng, size_t length, const std::string& alphabet = {}) {
  std::string out(length, '\0');
  for (char& c : out) c = alphabet.empty() ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
  return out;
}

TEST(GarbageInput, SettingsAndProjectFiles) {
  std::mt19937 rng(51);
  TCPU live, previous;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = RandomBytes(rng, rng() % 600);
    if (bytes.size() >= 4 && round % 2 == 0) bytes.replace(0, 4, "\x0C\x00\x02\x51", 4);  // valid magic
    TOption option({}, &live, &previous);
    option.ApplyWorkingDirectory = false;
    option.Deserialize(bytes);
    // What was read can be written and read back unchanged.
    const std::string written = option.Serialize("/wd").value();
    TOption again({}, &live, &previous);
    again.ApplyWorkingDirectory = false;
    again.Deserialize(written);
    EXPECT_EQ(again.Serialize("/wd"), written);
  }
}

TEST(GarbageInput, ProjectEntriesAreKeptByteForByte) {
  // Records of random bytes (GBK or not, control characters and all),
  // with tags of every kind, then a random tail: the project keeps every
  // source and library entry exactly, and writes the same bytes back.
  std::mt19937 rng(5151);
  for (int round = 0; round < 300; ++round) {
    std::string bytes, sources, libraries;
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) {
      const uint8_t tag = static_cast<uint8_t>(rng() % 3);
      const std::string text = RandomBytes(rng, rng() % 40);
      bytes += Record(tag, text);
      if (text.empty()) continue;  // an empty entry is not written back
      if (tag == 1) sources += Record(1, text);
      if (tag == 0) libraries += Record(0, text);
    }
    bytes += RandomBytes(rng, rng() % 3);  // a header cut short
    TProject project;
    project.Deserialize(bytes);
    EXPECT_EQ(project.Serialize(), sources + libraries) << "round " << round;
  }
}

TEST(GarbageInput, ListingsAndMaps) {
  std::mt19937 rng(8051);
  TTempDir dir;
  TRecordingHost host;
  const std::string alphabet = "*** ERROR WARNING IN LINE OF : ( ) = 0123456789 \r\n\x1A LINK/LOCATE RUN COMPLETE";
  const char* const heads[] = {"A51 MACRO ASSEMBLER\r\n", "C51 COMPILER\r\n", ""};
  for (int round = 0; round < 200; ++round) {
    WriteBytes(dir.File("R.LST"), heads[round % 3] + RandomBytes(rng, rng() % 2000, alphabet));
    WriteBytes(dir.File("R.M51"), RandomBytes(rng, rng() % 500, alphabet));
    TBuildMessageList messages;
    TOutputParser parser(messages, host);
    parser.ParseOutputs(dir.File("R.C"), {dir.File("R.C")}, {dir.File("R.LST")});
    EXPECT_EQ(static_cast<int>(messages.Lines.size()), parser.Warnings + parser.Errors + (parser.Errors ? 1 : 3));
  }
}

}  // namespace
