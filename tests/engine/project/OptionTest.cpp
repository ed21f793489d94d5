#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "common/FileBytes.h"
#include "mcu/Cpu.h"
#include "project/AtomicFile.h"
#include "project/Option.h"
#include "project/TaggedRecords.h"
#include "support/FileFixtures.h"

using namespace wb51;
using namespace wb51::test;

namespace {

struct TRegRow {
  const char* Name;
  uint8_t IsPair, High, Addr, Visible;
};
// The built-in register list, written out independently of the code.
const TRegRow BuiltInRegisters[] = {
    {"ACC", 0, 0x00, 0xE0, 1},   {"PSW", 0, 0x00, 0xD0, 1},   {"DPTR", 1, 0x83, 0x82, 1}, {"SP", 0, 0x00, 0x81, 1},
    {"B", 0, 0x00, 0xF0, 1},     {"R0", 0, 0, 0, 1},          {"R1", 0, 0, 1, 1},         {"R2", 0, 0, 2, 1},
    {"R3", 0, 0, 3, 1},          {"R4", 0, 0, 4, 1},          {"R5", 0, 0, 5, 1},         {"R6", 0, 0, 6, 1},
    {"R7", 0, 0, 7, 1},          {"P0", 0, 0, 0x80, 0},       {"P1", 0, 0, 0x90, 0},      {"P2", 0, 0, 0xA0, 0},
    {"P3", 0, 0, 0xB0, 0},       {"PCON", 0, 0, 0x87, 0},     {"TCON", 0, 0, 0x88, 1},    {"TMOD", 0, 0, 0x89, 0},
    {"TIME0", 1, 0x8C, 0x8A, 0}, {"TIME1", 1, 0x8D, 0x8B, 0}, {"IE", 0, 0, 0xA8, 1},      {"IP", 0, 0, 0xB8, 0},
    {"SCON", 0, 0, 0x98, 0},     {"SBUF", 0, 0, 0x99, 0},     {"T2CON", 0, 0, 0xC8, 0},   {"RCAP2", 1, 0xCB, 0xCA, 0},
    {"TIME2", 1, 0xCD, 0xCC, 0},
};

std::string RegisterRecord(const TRegRow& r) {
  std::string data(14, '\0');
  std::string name = r.Name;
  data[0] = static_cast<char>(name.size());
  data.replace(1, name.size(), name);
  data[10] = static_cast<char>(r.IsPair);
  data[11] = static_cast<char>(r.High);
  data[12] = static_cast<char>(r.Addr);
  data[13] = static_cast<char>(r.Visible);
  return Record(8, data);
}

// The desktop file the defaults give, assembled from the documented offsets.
std::string GoldenDefaults(const std::string& workingDir) {
  std::string b(208, '\0');
  Put32(b, 0, 0x5102000C);
  Put8(b, 4, 0);   // CPU type
  Put8(b, 5, 1);   // ROM
  Put8(b, 6, 1);   // RAM
  Put8(b, 13, 5);  // OT(5)
  const int32_t placements[][5] = {{14, 4, 2, 105, 243},    {30, 205, 250, 478, 171}, {46, 205, 250, 478, 171},
                                   {62, 205, 2, 478, 244},  {78, 10, 10, 300, 280},   {94, 4, 250, 198, 171},
                                   {110, 5, 293, 524, 157}, {132, 0, 0, 640, 480}};
  for (const auto& p : placements)
    for (size_t i = 0; i < 4; ++i) Put32(b, static_cast<size_t>(p[0]) + 4 * i, p[i + 1]);
  Put8(b, 126, 1);  // register window open
  Put8(b, 129, 1);  // debug window open
  Put32(b, 148, 0);
  Put32(b, 152, -15);
  b.replace(156, 5, "\x04\xCB\xCE\xCC\xE5");  // "宋体" in GBK
  Put32(b, 190, 11);
  Put8(b, 195, 1);  // DelayTime
  for (const TRegRow& r : BuiltInRegisters) b += RegisterRecord(r);
  b += Record(2, "ramsize(256)");
  b += Record(4, TOption::DefaultBinPath());
  b += Record(5, TOption::DefaultIncPath());
  b += Record(6, TOption::DefaultLibPath());
  b += Record(7, workingDir);
  b += Record(9, std::string("\x01"));                  // peripheral simulation on
  b += Record(10, std::string(1, '\0'));                // the editor's new files in GBK
  b += Record(11, std::string("\x00\xC0\xA8\x00", 4));  // crystal 11059200 Hz
  b += Record(12, std::string(32, '\0'));               // terminal and port panel: no bounds yet
  return b;
}

class OptionTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TCPU Live, Previous;
  std::string Path = Dir.File("kpx51m.dsk");

  TOption Make() {
    TOption o(Path, &Live, &Previous);
    o.ApplyWorkingDirectory = false;
    return o;
  }
};

TEST_F(OptionTest, DefaultsGiveTheGoldenFileByteForByte) {
  TOption o = Make();
  o.SetDefaults();
  ASSERT_EQ(Live.RegisterDefs.size(), 29u);
  ASSERT_TRUE(o.Save("/home/lab/work"));
  const std::string golden = GoldenDefaults("/home/lab/work");
  const std::string written = ReadBytes(Path);
  ASSERT_EQ(written.size(), golden.size());
  for (size_t i = 0; i < golden.size(); ++i) ASSERT_EQ(written[i], golden[i]) << "first difference at offset " << i;
}

TEST_F(OptionTest, EveryFieldSurvivesARoundTrip) {
  TOption o = Make();
  o.SetDefaults();
  o.Emulator = {5, 0, 0, 1, 1, 3};
  o.AsmRegisterBank = 3;
  o.CRegisterBank = 2;
  o.CMemoryModel = 2;
  o.COptimize = 1;
  o.RegisterWindow = {-4, 7, 110, 250};
  o.Memory1Window = {1, 2, 3, 4};
  o.Memory2Window = {5, 6, 7, 8};
  o.DebugWindow = {9, 10, 11, 12};
  o.StackWindow = {13, 14, 15, 16};
  o.VariableWindow = {17, 18, 19, 20};
  o.MessageWindow = {21, 22, 23, 24};
  o.ViewOpen = {0, 1, 1, 0, 1, 1};
  o.MainWindow = {-8, -8, 1936, 1056};
  o.EditorFont = {0x00FF00, -20, "黑体", 1, 15, 0x0B};
  o.DelayTime = 7;
  o.CmdShow = 3;
  o.AsmOther = "EP";
  o.COther = " LARGE DEBUG";
  o.LinkOther = "ramsize(128) ix";
  o.LibNames = {"/lib/一.lib", "b.obj"};
  o.BinPath = "/tools/bin";
  o.IncPath = "/tools/inc 2";
  o.LibPath = "/tools/lib";
  Live.RegisterDefs = {{"LONGNAME9", 1, 0x31, 0x30, 1}, {"X", 0, 0, 0x90, 0}};
  ASSERT_TRUE(o.Save("/wd/最近"));

  TCPU live2, prev2;
  TOption r(Path, &live2, &prev2);
  r.ApplyWorkingDirectory = false;
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.Emulator, o.Emulator);
  EXPECT_EQ(r.AsmRegisterBank, 3);
  EXPECT_EQ(r.CRegisterBank, 2);
  EXPECT_EQ(r.CMemoryModel, 2);
  EXPECT_EQ(r.COptimize, 1);
  EXPECT_EQ(r.RegisterWindow, o.RegisterWindow);
  EXPECT_EQ(r.Memory1Window, o.Memory1Window);
  EXPECT_EQ(r.Memory2Window, o.Memory2Window);
  EXPECT_EQ(r.DebugWindow, o.DebugWindow);
  EXPECT_EQ(r.StackWindow, o.StackWindow);
  EXPECT_EQ(r.VariableWindow, o.VariableWindow);
  EXPECT_EQ(r.MessageWindow, o.MessageWindow);
  EXPECT_EQ(r.ViewOpen, o.ViewOpen);
  EXPECT_EQ(r.MainWindow, o.MainWindow);
  EXPECT_EQ(r.EditorFont, o.EditorFont);
  EXPECT_EQ(r.DelayTime, 7);
  EXPECT_EQ(r.CmdShow, 3);
  EXPECT_EQ(r.AsmOther, o.AsmOther);
  EXPECT_EQ(r.COther, o.COther);
  EXPECT_EQ(r.LinkOther, o.LinkOther);
  EXPECT_EQ(r.LibNames, o.LibNames);
  EXPECT_EQ(r.BinPath, o.BinPath);
  EXPECT_EQ(r.IncPath, o.IncPath);
  EXPECT_EQ(r.LibPath, o.LibPath);
  EXPECT_EQ(r.WorkingDirectory, "/wd/最近");
  EXPECT_EQ(live2.RegisterDefs, Live.RegisterDefs);
  EXPECT_EQ(prev2.RegisterDefs, Live.RegisterDefs);
}

TEST_F(OptionTest, WithoutAFileTheToolLinesUseTheDefaultWords) {
  TOption o = Make();
  EXPECT_EQ(o.Load(), -1);
  EXPECT_EQ(Live.RegisterDefs.size(), 29u);
  EXPECT_EQ(Previous.RegisterDefs.size(), 29u);
  const std::string asmLine = o.CompileLine("/w/Y.ASM");
  EXPECT_NE(asmLine.find(" DB SB XR RB(0) PR(Y.LST)"), std::string::npos) << asmLine;
  const std::string cLine = o.CompileLine("/w/X.C");
  EXPECT_NE(cLine.find(" DB OE RB(0) OT(5) SM PR(X.LST)"), std::string::npos) << cLine;
  const std::string link = o.LinkLine("/w/X.C", {"/w/X.C"});
  EXPECT_EQ(link.substr(link.size() - 12), "ramsize(256)");
}

TEST_F(OptionTest, AnEmptyTextWritesNoRecordAndReadsBackEmpty) {
  TOption o = Make();
  o.SetDefaults();
  o.LinkOther.clear();  // a text with a non-empty default, cleared by the user
  ASSERT_TRUE(o.Save("/wd"));
  const std::string bytes = ReadBytes(Path);
  TTaggedRecordReader reader(bytes, 208);
  while (auto rec = reader.Next()) {
    EXPECT_NE(rec->Tag, 0) << "tag-0 record written for an empty AsmOther";
    EXPECT_NE(rec->Tag, 2) << "tag-2 record written for an empty LinkOther";
  }
  TOption r = Make();
  r.AsmOther = "stale";
  r.LinkOther = "stale";
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.AsmOther, "");
  EXPECT_EQ(r.LinkOther, "");
}

TEST_F(OptionTest, AForeignMagicGivesDefaultsButKeepsTheWorkingDirectory) {
  TKeepCurrentDir keep;
  std::string b(208, '\0');
  Put32(b, 0, 0x12345678);
  Put8(b, 12, 2);  // a memory model that must not survive
  b += Record(8, std::string("\x03"
                             "XYZ\0\0\0\0\0\0\0\0\x30\x01",
                             14));
  b += Record(4, "/foreign/bin");
  b += Record(7, Dir.Path);
  WriteBytes(Path, b);

  TOption o(Path, &Live, &Previous);  // applies the working directory
  EXPECT_EQ(o.Load(), 0);
  EXPECT_EQ(o.CMemoryModel, 0);
  EXPECT_EQ(o.BinPath, TOption::DefaultBinPath());
  ASSERT_EQ(Live.RegisterDefs.size(), 29u);
  ASSERT_EQ(Previous.RegisterDefs.size(), 29u);
  EXPECT_EQ(Live.RegisterDefs[0].Name, "ACC");
  EXPECT_EQ(Previous.RegisterDefs[28].Name, "TIME2");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(Dir.Path));
}

TEST_F(OptionTest, TwoLibraryEntriesAreTwoRecordsInOrder) {
  TOption o = Make();
  o.SetDefaults();
  o.LibNames = {"second.lib", "first.lib"};
  ASSERT_TRUE(o.Save("/wd"));
  std::vector<std::string> tag3;
  const std::string bytes = ReadBytes(Path);
  TTaggedRecordReader reader(bytes, 208);
  while (auto rec = reader.Next())
    if (rec->Tag == 3) tag3.push_back(rec->Text);
  EXPECT_EQ(tag3, (std::vector<std::string>{"second.lib", "first.lib"}));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.LibNames, tag3);
}

TEST_F(OptionTest, ATruncatedFileKeepsWhatCameBeforeTheCut) {
  std::string full(208, '\0');
  Put32(full, 0, 0x5102000C);
  Put8(full, 12, 1);  // memory model CP, tells that the fixed block was used
  const std::string regs = RegisterRecord({"R9", 0, 0, 0x09, 1});
  full += regs + Record(0, "FIRST") + Record(4, "/bin/x");
  const size_t firstText = 208 + regs.size();

  struct TCase {
    size_t Length;
    int Result;
    uint8_t Model;     // CMemoryModel after loading
    size_t Registers;  // register definitions after loading
    const char* AsmOther;
    const char* BinPath;  // nullptr: the default
  };
  const TCase cases[] = {
      {0, -1, 0, 29, "", nullptr},
      {1, -1, 0, 29, "", nullptr},
      {207, -1, 0, 29, "", nullptr},
      {208, 0, 1, 0, "", ""},
      {209, 0, 1, 0, "", ""},       // one header byte
      {208 + 10, 0, 1, 0, "", ""},  // register record cut in its data
      {firstText, 0, 1, 1, "", ""},
      {firstText + 5, 0, 1, 1, "", ""},  // "FIRST" cut
      {firstText + 8, 0, 1, 1, "FIRST", ""},
      {full.size() - 1, 0, 1, 1, "FIRST", ""},
      {full.size(), 0, 1, 1, "FIRST", "/bin/x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.Length));
    WriteBytes(Path, full.substr(0, c.Length));
    TCPU live, prev;
    TOption o(Path, &live, &prev);
    o.ApplyWorkingDirectory = false;
    EXPECT_EQ(o.Load(), c.Result);
    EXPECT_EQ(o.CMemoryModel, c.Model);
    EXPECT_EQ(live.RegisterDefs.size(), c.Registers);
    EXPECT_EQ(prev.RegisterDefs.size(), c.Registers);
    EXPECT_EQ(o.AsmOther, c.AsmOther);
    EXPECT_EQ(o.BinPath, c.BinPath ? std::string(c.BinPath) : TOption::DefaultBinPath());
  }
}

TEST_F(OptionTest, OverlongTextsAreCutNotWrapped) {
  TOption o = Make();
  o.SetDefaults();
  o.AsmOther = std::string(70000, 'a');
  o.EditorFont.Name.clear();
  for (int i = 0; i < 20; ++i) o.EditorFont.Name += "宋";  // 40 bytes in GBK
  ASSERT_TRUE(o.Save("/wd"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.AsmOther, std::string(65535, 'a'));
  EXPECT_EQ(r.COther, "");  // the rest did not become a record of its own
  EXPECT_EQ(r.BinPath, TOption::DefaultBinPath());
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "宋";
  EXPECT_EQ(r.EditorFont.Name, sixteen);
}

TEST_F(OptionTest, TextsOfTheWindowsProgramInGbkAreReadAsUtf8) {
  std::string b = GoldenDefaults("/wd");
  b += Record(4, "C:\\\xB9\xA4\xBE\xDF");  // "工具" in GBK
  // "系统" in GBK happens to be valid UTF-8 ("ϵͳ") as well: still GBK.
  b += Record(0, "\xCF\xB5\xCD\xB3");
  b += Record(3, "\xCF\xB5\xCD\xB3.lib");
  WriteBytes(Path, b);
  TOption o = Make();
  ASSERT_EQ(o.Load(), 0);
  EXPECT_EQ(o.BinPath, "C:\\工具");
  EXPECT_EQ(o.AsmOther, "系统");
  EXPECT_EQ(o.LibNames, std::vector<std::string>{"系统.lib"});
  EXPECT_TRUE(o.LoadProblems.empty());
}

TEST_F(OptionTest, TextsAreWrittenInGbkAndATextWithoutAGbkFormIsRefused) {
  TOption o = Make();
  o.SetDefaults();
  o.BinPath = "/工具/bin";
  o.AsmOther = "系统";
  o.LibNames = {"/库/一.lib"};
  ASSERT_TRUE(o.Save("/工作"));
  const std::string bytes = ReadBytes(Path);
  std::vector<std::pair<int, std::string>> records;
  TTaggedRecordReader reader(bytes, 208);
  while (auto rec = reader.Next())
    if (rec->Tag != 8) records.emplace_back(rec->Tag, rec->Text);
  EXPECT_EQ(records, (std::vector<std::pair<int, std::string>>{
                         {0, "\xCF\xB5\xCD\xB3"},
                         {2, "ramsize(256)"},
                         {3, "/\xBF\xE2/\xD2\xBB.lib"},
                         {4, "/\xB9\xA4\xBE\xDF/bin"},
                         {5, TOption::DefaultIncPath()},
                         {6, TOption::DefaultLibPath()},
                         {7, "/\xB9\xA4\xD7\xF7"},
                         {9, "\x01"},
                         {10, std::string(1, '\0')},
                         {11, std::string("\x00\xC0\xA8\x00", 4)},
                         {12, std::string(32, '\0')},
                     }));

  // A name GBK cannot hold is refused with a message naming it; the file
  // stays as it was (never a "?" in its place).
  struct TCase {
    const char* Name;
    std::function<void(TOption&)> Set;
    std::string Error;
  };
  const TCase cases[] = {
      {"tool directory", [](TOption& t) { t.BinPath = "/tools/😀"; },
       "编译器路径含有 GBK 字符集没有的字符，不能保存：/tools/😀"},
      {"library",
       [](TOption& t) {
         t.LibNames = {"a.lib", "ä\u0300.lib"};
       },
       "连接库含有 GBK 字符集没有的字符，不能保存：ä\u0300.lib"},
      {"linker options", [](TOption& t) { t.LinkOther = "ramsize(256) ☃"; },
       "连接命令行参数含有 GBK 字符集没有的字符，不能保存：ramsize(256) ☃"},
      {"font", [](TOption& t) { t.EditorFont.Name = "Noto 🅰"; },
       "编辑器字体含有 GBK 字符集没有的字符，不能保存：Noto 🅰"},
      {"register name", [this](TOption&) { Live.RegisterDefs[0].Name = "ℵ"; },
       "寄存器名含有 GBK 字符集没有的字符，不能保存：ℵ"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOption t = Make();
    t.SetDefaults();
    c.Set(t);
    std::string error;
    EXPECT_FALSE(t.Save("/wd", &error));
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(ReadBytes(Path), bytes);
  }
  // The working directory is no name of the user's: one GBK cannot hold is
  // left out rather than written changed.
  TOption t = Make();
  t.SetDefaults();
  ASSERT_TRUE(t.Save("/home/😀"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.WorkingDirectory, "");
}

TEST_F(OptionTest, EntriesWithControlCharactersOrUnknownBytesAreKeptAsRead) {
  std::string b = GoldenDefaults("/wd");
  b += Record(0, "EP\r\nsh -c id");
  b += Record(3, "x.lib\nsh");
  b += Record(4, "/bin\xFF\xFE");  // neither GBK nor an existing directory
  WriteBytes(Path, b);
  TOption o = Make();
  ASSERT_EQ(o.Load(), 0);
  EXPECT_EQ(o.AsmOther, "EP\r\nsh -c id");
  EXPECT_EQ(o.LibNames, std::vector<std::string>{"x.lib\nsh"});
  EXPECT_EQ(o.BinPath, "/bin\xFF\xFE");
  EXPECT_EQ(o.LoadProblems, std::vector<std::string>{"路径既不是 GBK 文本，也不是已有的文件：/bin<FFH><FEH>"});
  // Written back unchanged: nothing is lost.
  ASSERT_TRUE(o.Save("/wd"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.AsmOther, o.AsmOther);
  EXPECT_EQ(r.LibNames, o.LibNames);
  EXPECT_EQ(r.BinPath, o.BinPath);
}

TEST_F(OptionTest, AFileAboveTheSizeLimitIsRefusedWithItsSize) {
  WriteBytes(Path, GoldenDefaults("/wd"));
  std::filesystem::resize_file(Path, MaxTextFileSize + 1);
  TOption o = Make();
  o.BinPath = "stale";
  EXPECT_EQ(o.Load(), -1);
  EXPECT_EQ(o.BinPath, TOption::DefaultBinPath());
  EXPECT_EQ(o.LoadProblems, std::vector<std::string>{"文件太大（16777217 字节，上限 16777216 字节）：" + Path});
  std::filesystem::resize_file(Path, MaxTextFileSize);
  EXPECT_EQ(o.Load(), 0);
  EXPECT_TRUE(o.LoadProblems.empty());
}

TEST_F(OptionTest, DamagedOptionBytesGiveDefaultWords) {
  TOption o = Make();
  o.AsmRegisterBank = 9;
  o.CRegisterBank = 200;
  o.CMemoryModel = 3;
  o.COptimize = 6;
  EXPECT_EQ(o.AsmRegisterBankWord(), "RB(0)");
  EXPECT_EQ(o.CRegisterBankWord(), "RB(0)");
  EXPECT_EQ(o.CMemoryModelWord(), "SM");
  EXPECT_EQ(o.COptimizeWord(), "OT(5)");
}

TEST_F(OptionTest, ChoicesOutsideTheirRangeTakeTheirDefaults) {
  std::string b = GoldenDefaults("/wd");
  // offset, damaged value
  const std::pair<size_t, uint8_t> damaged[] = {{4, 6},  {5, 2},  {6, 9},  {7, 2},  {8, 255}, {9, 6},
                                                {10, 4}, {11, 4}, {12, 3}, {13, 6}, {196, 4}};
  for (const auto& [offset, value] : damaged) Put8(b, offset, value);
  WriteBytes(Path, b);
  TOption o = Make();
  ASSERT_EQ(o.Load(), 0);
  EXPECT_EQ(o.Emulator, TEmulatorSettings{});
  EXPECT_EQ(o.AsmRegisterBank, 0);
  EXPECT_EQ(o.CRegisterBank, 0);
  EXPECT_EQ(o.CMemoryModel, 0);
  EXPECT_EQ(o.COptimize, 5);
  EXPECT_EQ(o.CmdShow, 0);
  // The largest valid values stay.
  const std::pair<size_t, uint8_t> edges[] = {{4, 5}, {9, 5}, {10, 3}, {12, 2}, {13, 0}, {196, 3}};
  for (const auto& [offset, value] : edges) Put8(b, offset, value);
  WriteBytes(Path, b);
  ASSERT_EQ(o.Load(), 0);
  EXPECT_EQ(o.Emulator.CpuType, 5);
  EXPECT_EQ(o.Emulator.PortChoice, 5);
  EXPECT_EQ(o.AsmRegisterBank, 3);
  EXPECT_EQ(o.CMemoryModel, 2);
  EXPECT_EQ(o.COptimize, 0);
  EXPECT_EQ(o.CmdShow, 3);
}

TEST_F(OptionTest, SavingReplacesTheFileWholeOrNotAtAll) {
  WriteBytes(Path, "old contents");
  TOption o = Make();
  o.SetDefaults();
  // Writing into a directory that does not exist fails and touches nothing.
  TOption elsewhere(Dir.File("missing/kpx51m.dsk"), &Live, &Previous);
  EXPECT_FALSE(elsewhere.Save("/wd"));
  // A successful save leaves no temporary file behind.
  ASSERT_TRUE(o.Save("/wd"));
  EXPECT_EQ(ReadBytes(Path), GoldenDefaults("/wd"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir.Path)) ++files;
  EXPECT_EQ(files, 1u);
  // A settings file reached through a link stays a link; its target is replaced.
  const std::string real = Dir.File("real.dsk");
  const std::string link = Dir.File("link.dsk");
  WriteBytes(real, "x");
  std::filesystem::create_symlink(real, link);
  TOption viaLink(link, &Live, &Previous);
  viaLink.SetDefaults();
  ASSERT_TRUE(viaLink.Save("/wd"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), GoldenDefaults("/wd"));
}

// A process id that is certainly not running.
pid_t DeadProcessId() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file the user write-protected (no write bit at all) is not replaced by
// the rename of an atomic save, even by a process that could (root), nor
// through a link to it; a file its owner may write is.
TEST_F(OptionTest, AWriteProtectedFileIsNotReplaced) {
  namespace fs = std::filesystem;
  const std::string locked = Dir.File("locked.dsk"), link = Dir.File("to-locked.dsk");
  WriteBytes(locked, "kept");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink(locked, link);
  for (const std::string& path : {locked, link}) {
    EXPECT_FALSE(MayReplaceFile(path)) << path;
    EXPECT_FALSE(WriteFileAtomically(path, "new")) << path;
    TOption o(path, &Live, &Previous);
    o.SetDefaults();
    EXPECT_FALSE(o.Save("/wd")) << path;
    EXPECT_EQ(ReadBytes(locked), "kept");
  }
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(DirectoryEntries(Dir.Path).size(), 2u) << "no temporary file left";

  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(MayReplaceFile(locked));
  EXPECT_TRUE(WriteFileAtomically(locked, "new"));
  EXPECT_EQ(ReadBytes(locked), "new");
  EXPECT_TRUE(MayReplaceFile(Dir.File("not-there.dsk")));
}

TEST_F(OptionTest, TheNextSaveRemovesTheTemporaryFilesOfInterruptedSaves) {
  const std::string dead = std::to_string(DeadProcessId());
  const std::string own = std::to_string(::getpid());
  struct TCase {
    std::string Name;
    bool Removed;
  };
  const TCase cases[] = {
      {".kpx51m.dsk.wb51tmp." + dead + ".a1B2c3", true},  // its writer is gone
      {".kpx51m.dsk.wb51tmp." + own + ".zzzzzz", true},   // ours, from an earlier save
      {".kpx51m.dsk.Ab12Cd", true},                       // the form of earlier versions
      {".kpx51m.dsk.wb51tmp.1.a1B2c3", false},            // its writer may still be at work
      {".kpx51m.dsk.Ab12Cde", false},
      {".kpx51m.dsk.wb51tmp.x.a1B2c3", false},
      {".other.dsk.wb51tmp." + dead + ".a1B2c3", false},  // another file's
      {"kpx51m.dsk.bak", false},
  };
  for (const TCase& c : cases) WriteBytes(Dir.File(c.Name), "x");
  TOption o = Make();
  o.SetDefaults();
  ASSERT_TRUE(o.Save("/wd"));
  for (const TCase& c : cases) EXPECT_EQ(Exists(Dir.File(c.Name)), !c.Removed) << c.Name;
}

TEST_F(OptionTest, SavesKilledAtRandomLeaveNoStrayFileAfterTheNextSave) {
  // Processes killed (-9) in the middle of saving the settings, again and
  // again: the file is always whole, and the next save clears the litter.
  const char* roundsText = std::getenv("WB51_KILL_ROUNDS");
  const int rounds = roundsText ? std::atoi(roundsText) : 40;
  TOption o = Make();
  o.SetDefaults();
  o.AsmOther = std::string(200000, 'a');  // a slow save
  ASSERT_TRUE(o.Save("/wd"));
  std::mt19937 rng(17);
  int interrupted = 0;  // kills that left a temporary file
  for (int round = 0; round < rounds; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) o.Save("/wd");
    }
    ::usleep(200 + rng() % 3000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (DirectoryEntries(Dir.Path).size() > 1) ++interrupted;
    TOption check = Make();
    ASSERT_EQ(check.Load(), 0) << "round " << round;
    ASSERT_EQ(check.AsmOther.size(), 65535u) << "round " << round;
  }
  std::printf("kill -9 during saves: %d rounds, %d left a temporary file, %zu files before the next save\n", rounds,
              interrupted, DirectoryEntries(Dir.Path).size());
  ASSERT_TRUE(o.Save("/wd"));
  EXPECT_EQ(DirectoryEntries(Dir.Path), std::vector<std::string>{"kpx51m.dsk"});
}

// The peripheral-simulation switch travels in a record of its own (tag 9,
// one byte) that the fixed block's readers skip: on by default and for a
// file written without it, off when the user turned it off.
TEST_F(OptionTest, PeripheralSimulationSwitch) {
  TOption o = Make();
  o.SetDefaults();
  EXPECT_TRUE(o.PeripheralSim);
  o.PeripheralSim = false;
  ASSERT_TRUE(o.Save("/wd"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_FALSE(r.PeripheralSim);
  r.SetDefaults();
  EXPECT_TRUE(r.PeripheralSim);

  std::string old = GoldenDefaults("/wd");
  old.resize(old.size() - 50);  // a file of a program without the switch (nor tags 10 to 12)
  WriteBytes(Path, old);
  TOption fresh = Make();
  ASSERT_EQ(fresh.Load(), 0);
  EXPECT_TRUE(fresh.PeripheralSim);

  WriteBytes(Path, old + Record(9, std::string("\x00", 1)) + Record(0, "/a"));
  ASSERT_EQ(fresh.Load(), 0);
  EXPECT_FALSE(fresh.PeripheralSim);
  EXPECT_EQ(fresh.AsmOther, "/a") << "records after it are still read";
}

// The character set of the editor's new files travels in a record of its
// own (tag 10, one byte): GBK by default and for a file without it, UTF-8
// when chosen; a value the program does not know reads as GBK.
TEST_F(OptionTest, EditorEncodingRecord) {
  TOption o = Make();
  o.SetDefaults();
  EXPECT_EQ(o.EditorEncoding, 0);
  o.EditorEncoding = 1;
  ASSERT_TRUE(o.Save("/wd"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.EditorEncoding, 1);

  std::string old = GoldenDefaults("/wd");
  old.resize(old.size() - 46);  // written before the record existed (and tags 11, 12)
  WriteBytes(Path, old);
  TOption fresh = Make();
  ASSERT_EQ(fresh.Load(), 0);
  EXPECT_EQ(fresh.EditorEncoding, 0);
  fresh.EditorEncoding = 1;
  WriteBytes(Path, old + Record(10, "\x07") + Record(1, "x"));
  ASSERT_EQ(fresh.Load(), 0);
  EXPECT_EQ(fresh.EditorEncoding, 0);
  EXPECT_EQ(fresh.COther, "x");
}

// The crystal frequency travels in a record of its own (tag 11, four bytes,
// least significant first): 11.0592 MHz by default and for a file without
// it; a damaged record (wrong length, a frequency out of range) keeps the
// default, and the records after it are still read.
TEST_F(OptionTest, CrystalFrequencyRecord) {
  TOption o = Make();
  o.SetDefaults();
  EXPECT_EQ(o.CrystalHz, 11059200u);
  o.CrystalHz = 12000000;
  ASSERT_TRUE(o.Save("/wd"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.CrystalHz, 12000000u);

  std::string old = GoldenDefaults("/wd");
  old.resize(old.size() - 42);  // written before the record existed (and tag 12)
  const struct {
    std::string Tail;
    uint32_t Hz;
  } cases[] = {
      {"", 11059200u},
      {Record(11, std::string("\x00\x1B\xB7\x00", 4)), 12000000u},
      {Record(11, std::string("\x00\x1B\xB7", 3)), 11059200u},      // too short
      {Record(11, std::string("\x00\x00\x00\x00", 4)), 11059200u},  // 0 Hz: no clock
      {Record(11, std::string("\xFF\xFF\xFF\xFF", 4)), 11059200u},  // 4.3 GHz
  };
  for (const auto& c : cases) {
    WriteBytes(Path, old + c.Tail + Record(1, "x"));
    TOption fresh = Make();
    ASSERT_EQ(fresh.Load(), 0);
    EXPECT_EQ(fresh.CrystalHz, c.Hz) << c.Tail.size();
    EXPECT_EQ(fresh.COther, "x");
  }
}

// The bounds of the serial terminal and the port panel travel in a record
// of their own (tag 12, eight 32-bit words, least significant byte first);
// negative positions survive, and a record of another length keeps none.
TEST_F(OptionTest, MachineWindowBoundsRecord) {
  TOption o = Make();
  o.SetDefaults();
  EXPECT_EQ(o.TerminalWindow, TWindowPlacement{});
  o.TerminalWindow = {-8, 20, 400, 300};
  o.PortsWindow = {600, 10, 320, 0x12345};
  ASSERT_TRUE(o.Save("/wd"));
  TOption r = Make();
  ASSERT_EQ(r.Load(), 0);
  EXPECT_EQ(r.TerminalWindow, (TWindowPlacement{-8, 20, 400, 300}));
  EXPECT_EQ(r.PortsWindow, (TWindowPlacement{600, 10, 320, 0x12345}));

  std::string old = GoldenDefaults("/wd");
  old.resize(old.size() - 35);
  WriteBytes(Path, old + Record(12, std::string(31, '\x01')) + Record(1, "x"));
  TOption damaged = Make();
  ASSERT_EQ(damaged.Load(), 0);
  EXPECT_EQ(damaged.TerminalWindow, TWindowPlacement{});
  EXPECT_EQ(damaged.COther, "x");
}

}  // namespace
