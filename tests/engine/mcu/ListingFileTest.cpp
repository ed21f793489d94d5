// The listing file of a range of program memory and the saving of memory
// ranges: columns, range ends, the end of the code space, the 64 KB read in
// two halves, and files that cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mcu/Cpu.h"
#include "mcu/ListingFile.h"
#include "mcu/MemoryFile.h"
#include "support/RecordingTarget.h"

namespace wb51 {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TScratch {
  fs::path Dir =
      fs::temp_directory_path() / ("wb51-listing-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TScratch() {
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~TScratch() { fs::remove_all(Dir); }
};

TEST(ListingFileTest, ColumnsOfOneInstruction) {
  auto cpu = std::make_unique<TCPU>();
  const uint8_t ljmp[] = {0x02, 0x01, 0x00};
  std::memcpy(cpu->Code, ljmp, 3);
  const struct {
    TListColumns Columns;
    const char* Line;
  } cases[] = {
      {{true, true, true}, "0000   020100      LJMP  0100H"},
      {{false, false, true}, "LJMP  0100H"},
      {{true, false, false}, "0000   "},
      {{false, true, false}, "020100      "},
      {{true, false, true}, "0000   LJMP  0100H"},
      {{false, false, false}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingLines(cpu->Code, 0, 0, c.Columns), std::vector<std::string>{c.Line});
}

TEST(ListingFileTest, RangeEnds) {
  auto cpu = std::make_unique<TCPU>();
  // 0100 MOV A,#1 / 0102 LCALL 0200 / 0105 NOP
  const uint8_t code[] = {0x74, 0x01, 0x12, 0x02, 0x00, 0x00};
  std::memcpy(cpu->Code + 0x0100, code, sizeof code);
  const TListColumns address{true, false, false};
  const struct {
    uint16_t Start, End;
    std::vector<std::string> Lines;
  } cases[] = {
      {0x0100, 0x0105, {"0100   ", "0102   ", "0105   "}},
      {0x0100, 0x0103, {"0100   ", "0102   "}},  // the end inside LCALL lists it whole
      {0x0102, 0x0102, {"0102   "}},             // start = end: one instruction
      {0x0105, 0x0100, {}},                      // end below start: nothing
      {0xFFFF, 0x0000, {}},                      // the preset with nothing loaded
  };
  for (const auto& c : cases) EXPECT_EQ(ListingLines(cpu->Code, c.Start, c.End, address), c.Lines);
}

TEST(ListingFileTest, TheListingEndsAtFFFFH) {
  auto cpu = std::make_unique<TCPU>();
  const TListColumns address{true, false, false};
  // NOPs up to FFFFH: the last line is FFFF, nothing wraps to 0000.
  std::vector<std::string> lines = ListingLines(cpu->Code, 0xFFFC, 0xFFFF, address);
  EXPECT_EQ(lines, (std::vector<std::string>{"FFFC   ", "FFFD   ", "FFFE   ", "FFFF   "}));
  // An LJMP at FFFEH crosses FFFFH: it is the last line.
  cpu->Code[0xFFFE] = 0x02;
  lines = ListingLines(cpu->Code, 0xFFFC, 0xFFFF, {true, true, true});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(0, 13), "FFFE   020000");
  // The whole space from 0000H: 65536 NOPs apart from the jump.
  cpu->Code[0xFFFE] = 0x00;
  EXPECT_EQ(ListingLines(cpu->Code, 0x0000, 0xFFFF, address).size(), 65536u);
}

TEST(ListingFileTest, WritingTheFile) {
  TScratch scratch;
  const std::string path = (scratch.Dir / "out file.lst").string();
  ASSERT_TRUE(WriteListingFile(path, {"0000   ", ""}));
#ifdef _WIN32
  EXPECT_EQ(ReadAll(path), "0000   \r\n\r\n");
#else
  EXPECT_EQ(ReadAll(path), "0000   \n\n");
#endif
  // An existing file is emptied first.
  ASSERT_TRUE(WriteListingFile(path, {}));
  EXPECT_EQ(ReadAll(path), "");
  std::string error;
  EXPECT_FALSE(WriteListingFile((scratch.Dir / "no such dir" / "x.lst").string(), {"a"}, &error));
  EXPECT_FALSE(error.empty());
}

// The recorded reads of one space: "<what> <address> <length>" each.
std::vector<std::string> Reads(const char* what, const std::vector<std::pair<uint32_t, uint32_t>>& reads) {
  std::vector<std::string> lines;
  for (const auto& [address, length] : reads) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %.4X %u", what, address, length);
    lines.emplace_back(text);
  }
  return lines;
}

TEST(MemoryFileTest, ReadsOfARange) {
  using TReads = std::vector<std::pair<uint32_t, uint32_t>>;
  const struct {
    uint16_t From, To;
    TReads Reads;
  } cases[] = {
      {0x0100, 0x010F, {{0x0100, 16}}},
      {0x0200, 0x0200, {{0x0200, 1}}},
      {0x0000, 0xFFFF, {{0x0000, 0x8000}, {0x8000, 0x8000}}},  // 64 KB: two halves
      {0x0001, 0xFFFF, {{0x0001, 0xFFFF}}},
      {0x0010, 0x000F, {}},
  };
  for (const auto& c : cases) {
    test::TRecordingTarget code, xdata;
    ReadTargetRange(code, TMemoryArea::Code, c.From, c.To);
    ReadTargetRange(xdata, TMemoryArea::XData, c.From, c.To);
    EXPECT_EQ(code.Calls, Reads("rcode", c.Reads));
    EXPECT_EQ(xdata.Calls, Reads("rxdata", c.Reads));
  }
  test::TRecordingTarget closed;
  closed.Open = false;
  EXPECT_FALSE(ReadTargetRange(closed, TMemoryArea::Code, 0, 0xFFFF));
  EXPECT_TRUE(closed.Calls.empty());
}

TEST(MemoryFileTest, SavedBytes) {
  TScratch scratch;
  auto cpu = std::make_unique<TCPU>();
  for (int a = 0; a < 65536; ++a) cpu->Code[a] = static_cast<uint8_t>(a * 7 + 1);
  const fs::path path = scratch.Dir / "rom.bin";
  const struct {
    uint16_t From, To;
    size_t Size;
  } cases[] = {{0x0100, 0x010F, 16}, {0x1234, 0x1234, 1}, {0x0000, 0xFFFF, 65536}, {0x0010, 0x000F, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(SaveMemoryFile(path.string(), cpu->Code, c.From, c.To), TSaveResult::Saved);
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), c.Size);
    if (c.Size) {
      EXPECT_EQ(static_cast<uint8_t>(bytes.front()), cpu->Code[c.From]);
      EXPECT_EQ(static_cast<uint8_t>(bytes.back()), cpu->Code[c.To]);
    }
  }
  EXPECT_EQ(SaveMemoryFile((scratch.Dir / "missing" / "x.bin").string(), cpu->Code, 0, 1), TSaveResult::CannotCreate);
  EXPECT_EQ(AreaImage(*cpu, TMemoryArea::XData), cpu->XData);
#ifndef _WIN32
  // A full disk: created, but the bytes do not reach it.
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(SaveMemoryFile("/dev/full", cpu->Code, 0, 0xFFFF), TSaveResult::WriteFailed);
  }
#endif
}

// Saving while connected reads the range first; when a read fails (the
// first or the second half of the whole space) no file is written or
// emptied, and the old file stays. Offline the image is saved as it is.
TEST(MemoryFileTest, SaveReadsTheEmulatorFirstAndWritesNothingWhenThatFails) {
  TScratch scratch;
  auto cpu = std::make_unique<TCPU>();
  cpu->XData[0x0100] = 0x5A;
  const fs::path path = scratch.Dir / "ram.bin";
  const struct {
    bool Open;
    int FailingRead;
    uint16_t From, To;
    TSaveResult Result;
    size_t Reads;
  } cases[] = {
      {true, -1, 0x0100, 0x010F, TSaveResult::Saved, 1},     {true, 0, 0x0100, 0x010F, TSaveResult::ReadFailed, 1},
      {true, 1, 0x0000, 0xFFFF, TSaveResult::ReadFailed, 2}, {false, 0, 0x0100, 0x010F, TSaveResult::Saved, 0},
      {true, 0, 0x0010, 0x000F, TSaveResult::Saved, 0},  // an empty range reads nothing
  };
  for (const auto& c : cases) {
    {
      std::ofstream old(path, std::ios::binary);
      old << "old";
    }
    test::TRecordingTarget reader;
    reader.Open = c.Open;
    reader.FailingRead = c.FailingRead;
    EXPECT_EQ(SaveTargetRange(reader, *cpu, TMemoryArea::XData, c.From, c.To, path.string()), c.Result);
    EXPECT_EQ(reader.Calls.size(), c.Reads);
    for (const std::string& call : reader.Calls) EXPECT_EQ(call.substr(0, 7), "rxdata ") << call;
    const std::string bytes = ReadAll(path);
    if (c.Result == TSaveResult::ReadFailed) {
      EXPECT_EQ(bytes, "old");
    } else {
      EXPECT_EQ(bytes.size(), c.To >= c.From ? size_t{c.To} - c.From + 1 : 0u);
      if (c.From == 0x0100) {
        EXPECT_EQ(static_cast<uint8_t>(bytes.at(0)), 0x5A);
      }
    }
  }
}

}  // namespace
}  // namespace wb51
