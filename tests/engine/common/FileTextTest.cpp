// The helpers for texts that come from files: control characters made
// visible, GBK conversions that refuse instead of guessing, batch-file
// quoting for both readers, and whole-file reading with a size limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/ControlChars.h"
#include "common/FileBytes.h"
#include "common/GbkText.h"
#include "common/PathNames.h"
#include "support/FileFixtures.h"

using namespace wb51;
using namespace wb51::test;

namespace {

TEST(ControlChars, AreMadeVisibleAndNothingElseChanges) {
  struct TCase {
    std::string Text, Visible;
    bool Control;
  };
  const TCase cases[] = {
      {"main.asm\rsh -c \"id\"\r.asm", "main.asm<CR>sh -c \"id\"<CR>.asm", true},
      {"a\nb\tc", "a<LF>b<TAB>c", true},
      {std::string("\0\x1B\x1F\x7F\x1A\x19", 6), "<NUL><ESC><1FH><7FH><1AH><19H>", true},  // no markup-like names
      {"C:\\系统\\a b.asm", "C:\\系统\\a b.asm", false},
      {"\xFF\xCF\xB5\xE4\xB8", "<FFH>ϵ<E4H><B8H>", false},  // bytes outside UTF-8 by value
      {"", "", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MakeControlCharsVisible(c.Text), c.Visible);
    EXPECT_EQ(HasControlChar(c.Text), c.Control) << c.Visible;
  }
  EXPECT_EQ(FindControlChar("ab\rc"), 2u);
  EXPECT_EQ(FindControlChar("abc"), std::string_view::npos);
}

TEST(GbkText, ConversionsRefuseWhatTheyCannotCarry) {
  EXPECT_EQ(Utf8ToGbkStrict("系统.asm"), "\xCF\xB5\xCD\xB3.asm");
  EXPECT_EQ(Utf8ToGbkStrict("plain"), "plain");
  EXPECT_EQ(Utf8ToGbkStrict("😀.asm"), std::nullopt);  // no GBK form: never "?"
  EXPECT_EQ(Utf8ToGbkStrict("\xFF"), std::nullopt);   // not UTF-8
  EXPECT_EQ(GbkToUtf8Strict("\xCF\xB5\xCD\xB3"), "系统");
  EXPECT_EQ(GbkToUtf8Strict("a\xCF"), std::nullopt);  // a lead byte without its trail
  EXPECT_EQ(GbkToUtf8Strict("\xFF\xFF"), std::nullopt);
  EXPECT_TRUE(CanEncodeGbk("工具 tools"));
  EXPECT_FALSE(CanEncodeGbk("ℵ"));

  // The file form: GBK on disk; what is not GBK is kept as read, and a
  // text kept that way is written back as it was.
  EXPECT_EQ(DecodeFileText("\xCF\xB5\xCD\xB3"), "系统");  // valid UTF-8 ("ϵͳ") as well: GBK wins
  EXPECT_EQ(DecodeFileText("/w/\xFF\x80"), "/w/\xFF\x80");
  EXPECT_EQ(EncodeFileText("系统"), "\xCF\xB5\xCD\xB3");
  EXPECT_EQ(EncodeFileText("/w/\xFF\x80"), "/w/\xFF\x80");
  EXPECT_EQ(EncodeFileText("ℵ"), std::nullopt);
  EXPECT_EQ(NoGbkFormMessage("连接库", "ℵ.lib"), "连接库含有 GBK 字符集没有的字符，不能保存：ℵ.lib");
}

TEST(BatchQuoting, EveryWordReachesTheToolWholeAndUnchanged) {
  struct TCase {
    const char* Word;
    const char* Interpreter;
    const char* Cmd;
  };
  const TCase cases[] = {
      {"/w/a.asm", "/w/a.asm", "/w/a.asm"},
      {"/my dir/a.asm", "\"/my dir/a.asm\"", "\"/my dir/a.asm\""},
      {"PR(a b.LST)", "\"PR(a b.LST)\"", "\"PR(a b.LST)\""},
      {"a&b.asm", "a&b.asm", "\"a&b.asm\""},
      {"a^b.asm", "a^b.asm", "\"a^b.asm\""},
      {"%PATH%.asm", "%PATH%.asm", "%%PATH%%.asm"},
      {"a b%x&.asm", "\"a b%x&.asm\"", "\"a b%%x&.asm\""},
      {"x;id $(id) `id`", "\"x;id $(id) `id`\"", "\"x;id $(id) `id`\""},
      {"系统.asm", "系统.asm", "系统.asm"},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(QuoteBatchWord(c.Word, TBatchDialect::Interpreter), c.Interpreter) << c.Word;
    EXPECT_EQ(QuoteBatchWord(c.Word, TBatchDialect::Cmd), c.Cmd) << c.Word;
  }
  EXPECT_EQ(BatchSetLine("PATH", "/my tools/bin", TBatchDialect::Interpreter), "SET PATH=/my tools/bin");
  EXPECT_EQ(BatchSetLine("PATH", "C:\\OMF51\\BIN", TBatchDialect::Cmd), "SET PATH=C:\\OMF51\\BIN");
  EXPECT_EQ(BatchSetLine("C51LIB", "C:\\a&b", TBatchDialect::Cmd), "SET \"C51LIB=C:\\a&b\"");
  EXPECT_EQ(BatchSetLine("C51INC", "C:\\100%", TBatchDialect::Cmd), "SET C51INC=C:\\100%%");
}

TEST(GbkPaths, BecomeTheNamesTheFileSystemHolds) {
  TTempDir dir;
  WriteBytes(dir.File("ϵͳ.asm"), "");    // a UTF-8 name whose bytes are also GBK ("系统.asm")
  WriteBytes(dir.File("\xFF.asm"), "");  // a Linux name that is neither
  struct TCase {
    std::string Bytes, Name;
    bool Unknown;
  };
  const TCase cases[] = {
      {"C:\\\xCF\xB5\xCD\xB3.asm", "C:\\系统.asm", false},
      {dir.File("\xCF\xB5\xCD\xB3.asm"), dir.File("ϵͳ.asm"), false},  // what the file system holds
      {dir.File("\xFF.asm"), dir.File("\xFF.asm"), false},
      {"/nowhere/\xFF.asm", "/nowhere/\xFF.asm", true},
      {"\xFF.asm", "\xFF.asm", false},  // relative: found in the base directory
  };
  for (const TCase& c : cases) {
    bool unknown = false;
    EXPECT_EQ(GbkPathToFileName(c.Bytes, &unknown, dir.Path), c.Name);
    EXPECT_EQ(unknown, c.Unknown) << c.Name;
  }
  EXPECT_EQ(FileNameToGbkPath("C:\\系统.asm"), "C:\\\xCF\xB5\xCD\xB3.asm");
  EXPECT_EQ(FileNameToGbkPath("/w/😀"), std::nullopt);
  EXPECT_EQ(UnknownPathMessage("/a\xFF\r"), "路径既不是 GBK 文本，也不是已有的文件：/a<FFH><CR>");
}

TEST(TextFiles, AreReadWholeUpToTheLimit) {
  TTempDir dir;
  WriteBytes(dir.File("ten.txt"), "0123456789");
  std::filesystem::create_directory(dir.File("sub"));
  struct TCase {
    std::string Path;
    std::uintmax_t Limit;
    bool Read, TooLarge;
  };
  const TCase cases[] = {
      {dir.File("ten.txt"), 10, true, false},
      {dir.File("ten.txt"), 9, false, true},
      {dir.File("missing.txt"), 10, false, false},
      {dir.File("sub"), 10, false, false},
      {"", 10, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path + " " + std::to_string(c.Limit));
    TFileText file = ReadTextFile(c.Path, c.Limit);
    EXPECT_EQ(file.Bytes.has_value(), c.Read);
    if (c.Read) {
      EXPECT_EQ(*file.Bytes, "0123456789");
    }
    EXPECT_EQ(file.TooLarge, c.TooLarge);
    EXPECT_EQ(file.Error, c.TooLarge ? "文件太大（10 字节，上限 9 字节）：" + c.Path : "");
  }
  // A device that never ends is no file to read.
  EXPECT_FALSE(ReadTextFile("/dev/zero").Bytes.has_value());
  EXPECT_EQ(MaxTextFileSize, 16u * 1024 * 1024);
}

}  // namespace
