// Loading by file kind: dispatch on the extension, Intel HEX and binary images.
#include <cstring>

#include "ObjcodeFixture.h"

namespace wb51::test {
namespace {

using Ranges = std::vector<std::pair<uint16_t, uint16_t>>;

// Fixture for loading by file kind; it marks every byte of code memory before each test so that
// writes by the loader can be told apart from untouched bytes.
class ProgramLoadTest : public ObjcodeTest {
 protected:
  // Fills the whole code image with 0xEE after the base setup, so any byte that differs afterwards
  // was written by the load.
  void SetUp() override {
    ObjcodeTest::SetUp();
    std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
  }
  // True when every address outside the inclusive range first..last still holds 0xEE. Passing
  // 0x10000 for both bounds leaves no address inside the range, because a never exceeds 0xFFFF, so
  // the whole 64 KB image is checked.
  bool CodeUntouchedOutside(uint32_t first, uint32_t last) const {
    for (uint32_t a = 0; a < 0x10000; ++a)
      if ((a < first || a > last) && cpu_.Code[a] != 0xEE) return false;
    return true;
  }
};

TEST_F(ProgramLoadTest, DispatchByUpperCasedExtension) {
  TOmfWriter w;
  w.Content(0x0100, {1}).ModuleEnd();
  // The extension is matched after upper-casing, so "O" and "Obj" dispatch the same way as "omf"
  // and "obj"; each name reloads the same one-byte object at 0100H.
  for (const char* name : {"a.omf", "b.O", "c.obj", "d.Obj"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(omf_.LoadFile(WriteOmf(name, w)).Outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(omf_.CodeBegin, 0x0100);
  }
  // A one-byte Intel HEX record at 0200H; CodeBegin moves from the object's 0100H to 0200H,
  // showing that the second load replaces the first.
  EXPECT_EQ(omf_.LoadFile(WriteFile("e.hex", ":0102000042BB\n")).Outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(omf_.CodeBegin, 0x0200);
  EXPECT_TRUE(host_.Messages.empty());
}

TEST_F(ProgramLoadTest, UnknownExtensionIsRefused) {
  // Only the extension of the last path component counts: "dir.hex/prog" has none, and
  // "prog.hex.bak" ends in .bak.
  for (const char* name : {"prog.txt", "prog", "dir.hex/prog", "prog.hex.bak"}) {
    SCOPED_TRACE(name);
    host_.Messages.clear();
    cpu_.PC = 0x1111;
    const TLoadResult result = omf_.LoadFile(PathOf(name));
    EXPECT_EQ(result.Outcome, TLoadOutcome::UnknownType);
    EXPECT_EQ(result.Message, "文件类型没有定义");
    EXPECT_FALSE(result.Succeeded());
    // A refused file changes nothing: PC, the module list and the 0xFFFF empty-begin marker all
    // stay as they were before the call.
    EXPECT_EQ(cpu_.PC, 0x1111);
    EXPECT_TRUE(omf_.Modules.empty());
    EXPECT_EQ(omf_.CodeBegin, 0xFFFF);
  }
  EXPECT_TRUE(CodeUntouchedOutside(0x10000, 0x10000));
}

TEST_F(ProgramLoadTest, HexRecordsPlacedAndSent) {
  // Two data records, three bytes at 0000H and four at 0100H, then an end record, with CR LF line
  // ends.
  std::string hex = ":0300000002010078\r\n:04010000740180FE8A\r\n:00000001FF\r\n";
  ASSERT_EQ(omf_.LoadFile(WriteFile("p.hex", hex)).Outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(cpu_.Code[0x0000], 0x02);
  EXPECT_EQ(cpu_.Code[0x0002], 0x00);
  EXPECT_EQ(cpu_.Code[0x0100], 0x74);
  EXPECT_EQ(cpu_.Code[0x0103], 0xFE);
  EXPECT_EQ(cpu_.Code[0x0003], 0xEE);  // the gap between records keeps its bytes
  // Each record is sent as one (address, count) pair, in file order; the gap 0003H..00FFH is not
  // sent.
  EXPECT_EQ(writer_.CodeRanges, (Ranges{{0x0000, 3}, {0x0100, 4}}));
  EXPECT_EQ(omf_.CodeBegin, 0x0000);
  // CodeEnd is the last byte written: 0100H + 4 - 1 = 0103H. CodeBegin is the lowest address
  // written.
  EXPECT_EQ(omf_.CodeEnd, 0x0103);
  EXPECT_EQ(cpu_.PC, 0x0000);
  // Intel HEX carries no modules or line numbers, so both tables stay empty.
  EXPECT_TRUE(omf_.Modules.empty());
  EXPECT_EQ(omf_.LineAddrs.Count(), 0);
}

TEST_F(ProgramLoadTest, HexEndRules) {
  struct Case {
    const char* what;
    std::string text;
    uint16_t begin, end;
  } cases[] = {
      {"end record first", ":00000001FF\n:0100000011EE\n", 0xFFFF, 0},
      {"any line starting :00 ends", ":0101000011ED\n:00AAAA00\n:0102000022DB\n", 0x0100, 0x0100},
      {"end-of-file record with a count", ":0101000011ED\n:01000001FFFF\n:0102000022DB\n", 0x0100, 0x0100},
      {"1AH ends the file", ":0101000011ED\n\x1A:0102000022DB\n", 0x0100, 0x0100},
      {"no end record", ":0101000011ED\n:0102000022DB", 0x0100, 0x0200},
      {"LF, CR and CR LF line ends", ":0101000011ED\r:0102000022DB\n:0103000033C9\r\n", 0x0100, 0x0300},
      {"empty lines load nothing", "\r\n\n:0101000011ED\n\n", 0x0100, 0x0100},
  };
  // In every case begin 0xFFFF with end 0 means nothing was loaded, and PC still follows
  // CodeBegin.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(omf_.LoadFile(WriteFile("e.hex", c.text)).Outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(omf_.CodeBegin, c.begin);
    EXPECT_EQ(omf_.CodeEnd, c.end);
    EXPECT_EQ(cpu_.PC, c.begin);
  }
}

TEST_F(ProgramLoadTest, HexNeverWritesOutsideTheImage) {
  struct Case {
    const char* what;
    std::string text;
    uint16_t begin, end;
    Ranges sent;
  } cases[] = {
      // 16 bytes from FFF8H: the 8 that fit are loaded, the rest dropped.
      {"record past FFFFH", ":10FFF800000102030405060708090A0B0C0D0E0F00\n", 0xFFF8, 0xFFFF, {{0xFFF8, 8}}},
      // Count 16, only two bytes present (and the checksum missing).
      {"line shorter than its count", ":10020000AABB\n", 0x0200, 0x0201, {{0x0200, 2}}},
      {"odd digit at the end is not a byte", ":04020000AABBC\n", 0x0200, 0x0201, {{0x0200, 2}}},
      {"count field only", ":FF\n", 0xFFFF, 0, {}},
      // srec_cat writes an extended linear address record first.
      {"extended linear address 0", ":020000040000FA\n:0101000011ED\n", 0x0100, 0x0100, {{0x0100, 1}}},
      {"extended linear address above 64 KB", ":020000040001F9\n:0101000011ED\n", 0xFFFF, 0, {}},
      {"extended segment address above 64 KB", ":020000021000EC\n:0100100011DE\n", 0xFFFF, 0, {}},
      {"extended segment address inside 64 KB", ":020000020010EC\n:0100000011EE\n", 0x0100, 0x0100, {{0x0100, 1}}},
      {"start address record", ":0400000500000100F6\n:0101000011ED\n", 0x0100, 0x0100, {{0x0100, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The image and the sent ranges are reset per case because each case checks the whole 64 KB
    // image.
    std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
    writer_.CodeRanges.clear();
    // The upper-case ".HEX" also dispatches as Intel HEX.
    ASSERT_EQ(omf_.LoadFile(WriteFile("x.HEX", c.text)).Outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(omf_.CodeBegin, c.begin);
    EXPECT_EQ(omf_.CodeEnd, c.end);
    EXPECT_EQ(writer_.CodeRanges, c.sent);
    // The untouched check uses the first sent range only. For {FFF8H, 8} the bound is FFF8H..FFF8H
    // + 8 - 1 = FFFFH; with nothing sent, 0x10000 makes the check cover the whole image.
    uint32_t first = c.sent.empty() ? 0x10000 : c.sent[0].first;
    uint32_t last = c.sent.empty() ? 0x10000 : c.sent[0].first + c.sent[0].second - 1;
    EXPECT_TRUE(CodeUntouchedOutside(first, last));
  }
}

// The first character is not checked; count, address and data are taken from the same positions as
// if it were a colon.
TEST_F(ProgramLoadTest, HexLineWithoutColonIsReadFromSamePositions) {
  ASSERT_EQ(omf_.LoadFile(WriteFile("x.hex", "X0101000055AA\n")).Outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(cpu_.Code[0x0100], 0x55);
}

TEST_F(ProgramLoadTest, UnreadableHexIsReportedWithItsPath) {
  const TLoadResult result = omf_.LoadFile(PathOf("none.hex"));
  EXPECT_EQ(result.Outcome, TLoadOutcome::CannotOpen);
  // The message ends with the full path that was asked for, while Reason holds the system's cause
  // separately.
  EXPECT_EQ(result.Message, "不能打开文件：" + PathOf("none.hex"));
  EXPECT_EQ(result.Reason, "no such file");
}

// SDCC writes Intel HEX under the name .ihx.
TEST_F(ProgramLoadTest, IhxIsIntelHex) {
  EXPECT_EQ(omf_.LoadFile(WriteFile("prog.ihx", ":0102000042BB\n")).Outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(cpu_.Code[0x0200], 0x42);
}

TEST_F(ProgramLoadTest, HexFromSdccAndSrecCatMatchTheObject) {
  const std::string dir = std::string(WB51_TEST_DATA) + "/objcode/sdcc/";
  ASSERT_EQ(omf_.LoadFile(dir + "prog.omf").Outcome, TLoadOutcome::Loaded);
  // Snapshot of the image loaded from the object, used as the reference for both hex files.
  std::vector<uint8_t> fromOmf(cpu_.Code, cpu_.Code + 0x10000);
  uint16_t begin = omf_.CodeBegin, end = omf_.CodeEnd;
  for (const char* name : {"prog.ihx", "prog32.hex"}) {
    SCOPED_TRACE(name);
    std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
    // .ihx is not a loadable extension; copy it to a .hex name first.
    std::filesystem::copy_file(dir + name, PathOf("copy.hex"), std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(omf_.LoadFile(PathOf("copy.hex")).Outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(omf_.CodeBegin, begin);
    EXPECT_EQ(omf_.CodeEnd, end);
    // CodeEnd is inclusive, hence end + 1 as the end of the compared range.
    EXPECT_TRUE(std::equal(cpu_.Code + begin, cpu_.Code + end + 1, fromOmf.begin() + begin));
  }
  // The same image moved above 64 KB loads nothing.
  std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
  // The file still reports Loaded, but no byte lands in the image and CodeBegin keeps its empty
  // marker.
  ASSERT_EQ(omf_.LoadFile(dir + "high.hex").Outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(omf_.CodeBegin, 0xFFFF);
  EXPECT_TRUE(CodeUntouchedOutside(0x10000, 0x10000));
}

TEST_F(ProgramLoadTest, BinLoadsAtTheAskedAddress) {
  // host_.Number is the answer given to the load-address question.
  host_.Number = 0x0200;
  ASSERT_EQ(omf_.LoadFile(WriteFile("p.bin", std::string("\x01\x02\x03", 3))).Outcome, TLoadOutcome::Loaded);
  ASSERT_EQ(host_.NumberQuestions.size(), 1u);
  // The question is asked exactly once, with 0 offered as the default.
  EXPECT_EQ(host_.NumberQuestions[0], (std::pair<std::string, uint32_t>{"输入装载地址", 0}));
  EXPECT_EQ(cpu_.Code[0x0200], 1);
  EXPECT_EQ(cpu_.Code[0x0202], 3);
  EXPECT_TRUE(CodeUntouchedOutside(0x0200, 0x0202));
  EXPECT_EQ(writer_.CodeRanges, (Ranges{{0x0200, 3}}));
  EXPECT_EQ(omf_.CodeBegin, 0x0200);
  EXPECT_EQ(omf_.CodeEnd, 0x0202);
  EXPECT_EQ(cpu_.PC, 0x0200);
}

TEST_F(ProgramLoadTest, BinCancelledLoadsNothingButSucceeds) {
  // A nullopt answer cancels the load. This counts as success, with no message, and PC is set to
  // 0xFFFF rather than kept.
  host_.Number = std::nullopt;
  cpu_.PC = 0x1234;
  const TLoadResult result = omf_.LoadFile(WriteFile("p.BIN", "abc"));
  EXPECT_EQ(result.Outcome, TLoadOutcome::Cancelled);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_TRUE(result.Message.empty());
  EXPECT_EQ(cpu_.PC, 0xFFFF);
  EXPECT_TRUE(CodeUntouchedOutside(0x10000, 0x10000));
  EXPECT_TRUE(writer_.CodeRanges.empty());
}

// The cases show that start + size may not exceed FFFFH. For example, 0100H + FEFFH = FFFFH loads
// and ends at FFFEH, while 0100H + FF00H is refused; FFFFH itself is never loaded from a binary.
TEST_F(ProgramLoadTest, BinSizeLimit) {
  struct Case {
    uint32_t start;
    size_t size;
    bool loads;
  } cases[] = {
      {0x0000, 65535, true}, {0x0000, 65536, false}, {0x0100, 0xFEFF, true}, {0x0100, 0xFF00, false},
      {0xFFFE, 1, true},     {0xFFFF, 1, false},
      // A load address keeps its low 16 bits, as every typed address does.
      {0x10100, 3, true}, {0x1FFFF, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.size));
    std::memset(cpu_.Code, 0xEE, sizeof cpu_.Code);
    host_.Messages.clear();
    writer_.CodeRanges.clear();
    host_.Number = c.start;
    const TLoadResult r = omf_.LoadFile(WriteFile("big.bin", std::string(c.size, '\x5A')));
    // The same 16-bit mask the loader applies: 10100H becomes 0100H and loads, while 1FFFFH
    // becomes FFFFH and is refused.
    const uint32_t start = c.start & 0xFFFF;
    if (c.loads) {
      EXPECT_EQ(r.Outcome, TLoadOutcome::Loaded);
      EXPECT_TRUE(r.Message.empty());
      EXPECT_EQ(omf_.CodeBegin, start);
      EXPECT_EQ(omf_.CodeEnd, start + c.size - 1);
      EXPECT_EQ(cpu_.Code[start + c.size - 1], 0x5A);
      // The casts are exact because every loading case has start and size at most 0xFFFF.
      EXPECT_EQ(writer_.CodeRanges, (Ranges{{static_cast<uint16_t>(start), static_cast<uint16_t>(c.size)}}));
    } else {
      EXPECT_EQ(r.Outcome, TLoadOutcome::TooLarge);
      EXPECT_EQ(r.Message, "文件太大，不能装入");
      EXPECT_TRUE(CodeUntouchedOutside(0x10000, 0x10000));
      EXPECT_TRUE(writer_.CodeRanges.empty());
    }
  }
}

TEST_F(ProgramLoadTest, BinMissingOrEmpty) {
  host_.Number = 0x0100;
  cpu_.PC = 0x1234;
  // A missing binary reports CannotOpen, keeps PC and posts no host message.
  EXPECT_EQ(omf_.LoadFile(PathOf("none.bin")).Outcome, TLoadOutcome::CannotOpen);
  EXPECT_EQ(cpu_.PC, 0x1234);
  EXPECT_TRUE(host_.Messages.empty());
  // An empty image loads nothing and claims no code range.
  EXPECT_EQ(omf_.LoadFile(WriteFile("empty.bin", "")).Outcome, TLoadOutcome::Loaded);
  // An empty binary leaves the 0xFFFF/0 pair that marks an empty code range.
  EXPECT_EQ(omf_.CodeBegin, 0xFFFF);
  EXPECT_EQ(omf_.CodeEnd, 0);
  EXPECT_TRUE(writer_.CodeRanges.empty());
}

TEST_F(ProgramLoadTest, LoadersWithoutTargetAreRefused) {
  // A default-constructed TOmf, without the memory and host the fixture connects, throws
  // std::logic_error instead of loading.
  TOmf bare;
  EXPECT_THROW(bare.LoadFile(PathOf("x.hex")), std::logic_error);
}

}  // namespace
}  // namespace wb51::test
