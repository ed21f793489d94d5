/*
 * Tests TBuildDriver through three fakes: a runner that records each batch run and the working
 * directory at that moment, an editor saver that can cancel at one chosen path, and a status sink
 * that logs start and end events. Each test sets up Option and Project from TBuildParts and calls
 * BuildProject, BuildFile or CompileLink. It then checks the batch file's exact bytes on disk, the
 * runner calls, host messages, the message list and the driver's result fields. Most expected
 * batch text depends on the tool paths set in the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "BuildTestSupport.h"
#include "project/Option.h"
#include "project/Project.h"
#include "toolchain/BuildDriver.h"
#include "toolchain/BuildMessageList.h"

using namespace wb51;
using namespace wb51::test;

namespace {

// Stands in for the batch interpreter. Action runs inside RunBatch, at the moment the tools would
// run, so a test can inspect the disk just before them. Started becomes RunBatch's return value,
// and a false value makes the driver treat the batch as never started.
class TFakeRunner : public IBatchRunner {
 public:
  struct TCall {
    std::string Batch;
    int CmdShow;
    std::string CurrentDir;
  };
  std::vector<TCall> Calls;
  std::function<void()> Action;
  std::vector<std::string> Problems;  // what the run reports
  bool Started = true;
  bool RunBatch(const std::string& batchFile, int cmdShow) override {
    // The directory is read during the call, so tests can check that the driver switched to the
    // build's directory before running the batch.
    Calls.push_back({batchFile, cmdShow, std::filesystem::current_path().string()});
    if (Action) Action();
    return Started;
  }
  std::vector<std::string> LastProblems() const override { return Problems; }
};

// Records every path the driver asks about, in order, and answers false (cancel) only for the path
// equal to CancelAt.
class TFakeEditors : public IEditorSaver {
 public:
  std::vector<std::string> Asked;
  std::string CancelAt;
  bool SaveIfModified(const std::string& path) override {
    Asked.push_back(path);
    return path != CancelAt;
  }
};

class TFakeStatus : public IBuildStatus {
 public:
  std::vector<std::string> Events;
  void BuildStarted(const std::string& text) override { Events.push_back("start " + text); }
  void BuildEnded() override { Events.push_back("end"); }
};

// Option, Project, Host, Messages and Dir come from TBuildParts. The constructor points the tool,
// include and library paths at fixed directories so expected batch lines can be written out in
// full.
class BuildDriverTest : public ::testing::Test, protected TBuildParts {
 protected:
  BuildDriverTest() {
    Option.BinPath = "/opt/omf51/bin";
    Option.IncPath = "/opt/omf51/inc";
    Option.LibPath = "/opt/omf51/lib";
    Driver.Editors = &Editors;
    Driver.Status = &Status;
  }

  TFakeRunner Runner;
  TFakeEditors Editors;
  TFakeStatus Status;
  // Declared after the three fakes, so Runner already exists when the driver binds its reference.
  // Editors and Status are attached later, in the constructor body.
  TBuildDriver Driver{Option, Project, Host, Messages, Runner};
};

// The project's batch holds three SET lines, then one tool line per source in project order, the
// linker with the objects joined by commas, the converter, and finally echo off and cls. With
// AsmOther empty, the A51 line keeps a double blank before OJ(...). C51 defaults to RB(0) OT(5)
// SM.
TEST_F(BuildDriverTest, ProjectBatchFileHasOneLinePerToolInOrder) {
  Project.FileName = Dir.File("P.PRJ");
  Project.Files = {Dir.File("A.ASM"), Dir.File("B.C")};
  ASSERT_TRUE(Driver.BuildProject());
  const std::string expected = Crlf({
      "SET PATH=/opt/omf51/bin",
      "SET C51LIB=/opt/omf51/lib",
      "SET C51INC=/opt/omf51/inc",
      "/opt/omf51/bin/A51.exe " + Dir.File("A.ASM") + " DB SB XR RB(0) PR(A.LST)  OJ(A.o)",
      "/opt/omf51/bin/C51.exe " + Dir.File("B.C") + " DB OE RB(0) OT(5) SM PR(B.LST) OJ(B.o)",
      "/opt/omf51/bin/L51.exe A.o,B.o to P.OMF ramsize(256)",
      "/opt/omf51/bin/OH51.exe P.omf",
      "echo off",
      "cls",
  });
  EXPECT_EQ(ReadBytes(Dir.File("P.BAT")), expected);
  ASSERT_EQ(Runner.Calls.size(), 1u);
  EXPECT_EQ(Runner.Calls[0].Batch, Dir.File("P.BAT"));
  EXPECT_EQ(Runner.Calls[0].CurrentDir, std::filesystem::path(Dir.Path).string());
  // The status sink sees exactly one start, with the busy text, and one end around the run.
  EXPECT_EQ(Status.Events, (std::vector<std::string>{"start 正在编译，请稍等", "end"}));
  // Every project file is offered for saving, in project order.
  EXPECT_EQ(Editors.Asked, Project.Files);
}

// Traces how the options map to the C51 line: bank 1 gives RB(1), optimize 3 gives OT(3), memory
// model 2 gives LA where the default gave SM, and COther " CODE" is placed verbatim after PR(...).
// Library names follow the object on the linker line, separated by commas.
TEST_F(BuildDriverTest, SingleFileBatchWithLibrariesAndExtraOptions) {
  Option.LibNames = {"/opt/omf51/lib/C51S.LIB", "util.obj"};
  Option.COther = " CODE";
  Option.AsmOther = "EP";
  Option.CRegisterBank = 1;
  Option.COptimize = 3;
  Option.CMemoryModel = 2;
  Option.CmdShow = 2;
  const std::string source = Dir.File("main.c");  // lower-case extension: still C
  ASSERT_TRUE(Driver.BuildFile(source));
  // A single-file build records its source as CurrentFile.
  EXPECT_EQ(Driver.CurrentFile, source);
  EXPECT_EQ(ReadBytes(Dir.File("main.BAT")),
            Crlf({
                "SET PATH=/opt/omf51/bin",
                "SET C51LIB=/opt/omf51/lib",
                "SET C51INC=/opt/omf51/inc",
                "/opt/omf51/bin/C51.exe " + source + " DB OE RB(1) OT(3) LA PR(main.LST) CODE OJ(main.o)",
                "/opt/omf51/bin/L51.exe main.o,/opt/omf51/lib/C51S.LIB,util.obj to main.OMF ramsize(256)",
                "/opt/omf51/bin/OH51.exe main.omf",
                "echo off",
                "cls",
            }));
  ASSERT_EQ(Runner.Calls.size(), 1u);
  EXPECT_EQ(Runner.Calls[0].CmdShow, 2);

  // The same driver then builds an assembler file. AsmOther goes between single blanks, giving
  // "PR(boot.LST) EP OJ(boot.o)".
  Option.LibNames.clear();
  ASSERT_TRUE(Driver.BuildFile(Dir.File("boot.asm")));
  EXPECT_NE(ReadBytes(Dir.File("boot.BAT")).find(" DB SB XR RB(0) PR(boot.LST) EP OJ(boot.o)\r\n"), std::string::npos);
}

// A blank in a path quotes the tool path, the source, and the whole PR(...) and OJ(...) arguments.
// The linker's object-and-library list is quoted as one argument. The SET lines stay unquoted.
TEST_F(BuildDriverTest, PathsWithBlanksAreQuoted) {
  Option.BinPath = "/opt/my tools/bin";
  Option.LibNames = {"/my libs/x.lib"};
  const std::string dir = Dir.File("my work");
  std::filesystem::create_directory(dir);
  const std::string source = dir + "/first prog.asm";
  ASSERT_TRUE(Driver.BuildFile(source));
  EXPECT_EQ(ReadBytes(dir + "/first prog.BAT"),
            Crlf({
                "SET PATH=/opt/my tools/bin",
                "SET C51LIB=/opt/omf51/lib",
                "SET C51INC=/opt/omf51/inc",
                "\"/opt/my tools/bin/A51.exe\" \"" + source +
                    "\" DB SB XR RB(0) \"PR(first prog.LST)\"  \"OJ(first prog.o)\"",
                "\"/opt/my tools/bin/L51.exe\" \"first prog.o,/my libs/x.lib\" to \"first prog.OMF\" ramsize(256)",
                "\"/opt/my tools/bin/OH51.exe\" \"first prog.omf\"",
                "echo off",
                "cls",
            }));
}

// The batch keeps the A51 line written before the bad entry, has no line for B.C after it, and is
// still closed with its echo off and cls tail. The runner never starts and nothing is parsed.
TEST_F(BuildDriverTest, AnUnsupportedSourceAbandonsTheBuild) {
  Project.FileName = Dir.File("P.PRJ");
  Project.Files = {Dir.File("A.ASM"), Dir.File("notes.txt"), Dir.File("B.C")};
  EXPECT_FALSE(Driver.CompileLink(""));
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"文件" + Dir.File("notes.txt") + "不是 ASM,C 两种类型之一"});
  EXPECT_TRUE(Runner.Calls.empty());
  EXPECT_EQ(Messages.ShowCount, 0);  // nothing parsed
  EXPECT_TRUE(Messages.Lines.empty());
  const std::string batch = ReadBytes(Dir.File("P.BAT"));
  EXPECT_NE(batch.find("A51.exe"), std::string::npos);
  EXPECT_EQ(batch.find("C51.exe"), std::string::npos);
  // The tail "echo off\r\ncls\r\n" is 8+2+3+2 = 15 bytes.
  EXPECT_EQ(batch.substr(batch.size() - 15), "echo off\r\ncls\r\n");
}

// Each name collides with a build-result name. For every one, the build is refused and all four
// files survive, including the one named as the source.
TEST_F(BuildDriverTest, ASourceThatCannotBeBuiltIsNeverDeleted) {
  // Files open in an editor whose names are those of build results: the
  // build refuses them and leaves them, and the results beside them, alone.
  for (const char* name : {"notes.LST", "prog.OMF", "prog.M51", "data.hex"}) {
    SCOPED_TRACE(name);
    // Files are rewritten on each pass so that every pass starts from the same four files.
    for (const char* file : {"notes.LST", "prog.OMF", "prog.M51", "data.hex"}) WriteBytes(Dir.File(file), "keep");
    EXPECT_FALSE(Driver.CompileLink(Dir.File(name)));
    for (const char* file : {"notes.LST", "prog.OMF", "prog.M51", "data.hex"}) EXPECT_TRUE(Exists(Dir.File(file)));
  }
  EXPECT_TRUE(Runner.Calls.empty());
}

// Cancelling at B.C ends the build with no host message, no status events and no run. The project
// batch written so far still ends with its tail.
TEST_F(BuildDriverTest, CancelAtASaveQuestionAbandonsSilently) {
  Project.FileName = Dir.File("P.PRJ");
  Project.Files = {Dir.File("A.ASM"), Dir.File("B.C")};
  Editors.CancelAt = Dir.File("B.C");
  EXPECT_FALSE(Driver.CompileLink(""));
  EXPECT_TRUE(Host.Messages.empty());
  EXPECT_TRUE(Runner.Calls.empty());
  EXPECT_TRUE(Status.Events.empty());
  const std::string batch = ReadBytes(Dir.File("P.BAT"));
  EXPECT_EQ(batch.substr(batch.size() - 15), "echo off\r\ncls\r\n");

  // A single file whose save question is cancelled writes no batch file.
  Project.FileName.clear();
  // For a single file, the save question comes before the batch is written, so cancelling leaves
  // no C.BAT.
  Editors.CancelAt = Dir.File("C.C");
  EXPECT_FALSE(Driver.CompileLink(Dir.File("C.C")));
  EXPECT_FALSE(Exists(Dir.File("C.BAT")));
}

// For the project, the nine P entries are gone when the tools start: listings of both sources
// (B.LST lands in the project directory, not src), P's HEX, map and program in both letter cases,
// and both objects. S's files, X.o and P.BAK stay. A single-file build of S.C removes only S.LST,
// S.HEX, S.M51, S.OMF and S.o.
TEST_F(BuildDriverTest, OldResultsAreDeletedBeforeTheToolsRun) {
  // Listings, HEX files, maps, programs and objects of an earlier build:
  // a failed link must not leave them to pass for this build's.
  Project.FileName = Dir.File("P.PRJ");
  std::filesystem::create_directory(Dir.File("src"));
  Project.Files = {Dir.File("A.ASM"), Dir.File("src/B.C")};
  const std::vector<const char*> names = {"A.LST", "B.LST", "P.HEX", "P.M51", "P.m51", "P.OMF", "P.omf", "A.o",
                                          "B.o",   "S.LST", "S.HEX", "S.M51", "S.OMF", "S.o",   "X.o",   "P.BAK"};
  for (const char* name : names) WriteBytes(Dir.File(name), "old");
  std::vector<bool> present;
  Runner.Action = [&] {
    // Runs inside RunBatch, so the snapshot shows which files survived the cleanup that precedes
    // the tools.
    for (const char* name : names) present.push_back(Exists(Dir.File(name)));
  };
  ASSERT_TRUE(Driver.BuildProject());
  EXPECT_EQ(present, (std::vector<bool>{false, false, false, false, false, false, false, false, false,  // P's
                                        true, true, true, true, true, true, true}));
  for (const char* name : names) WriteBytes(Dir.File(name), "old");
  present.clear();
  Project.FileName.clear();
  ASSERT_TRUE(Driver.BuildFile(Dir.File("S.C")));
  EXPECT_EQ(present, (std::vector<bool>{true, true, true, true, true, true, true, true, true,  // P's
                                        false, false, false, false, false, true, true}));
}

// The failed removal is recorded in Problems and shown in the message list. BuildOK stays false
// and no P.BAT is written, so this cleanup happens before the batch file is created.
TEST_F(BuildDriverTest, AnOldResultThatCannotBeRemovedStopsTheBuild) {
  Project.FileName = Dir.File("P.PRJ");
  Project.Files = {Dir.File("A.ASM")};
  // A directory in the place of the map cannot be removed like a file.
  std::filesystem::create_directories(Dir.File("P.M51/inside"));
  EXPECT_FALSE(Driver.CompileLink(""));
  EXPECT_TRUE(Runner.Calls.empty());
  EXPECT_EQ(Driver.Problems, std::vector<std::string>{"不能删除上次编译留下的文件：" + Dir.File("P.M51")});
  EXPECT_EQ(Messages.Lines, Driver.Problems);
  EXPECT_FALSE(Driver.BuildOK);
  EXPECT_FALSE(Exists(Dir.File("P.BAT")));
}

// Each row alters one entry of a fresh project and option set and expects exactly one problem.
// Control characters are shown as <CR>, <LF>, <TAB>, <NUL>, and bytes with no name as hex such as
// <7FH>, so the message itself carries no raw control byte.
TEST_F(BuildDriverTest, CraftedInputsAreRefusedBeforeAnythingIsWritten) {
  // A project or settings file that students share can hold entries that
  // would end a batch line early and start a command of its own.
  struct TCase {
    const char* Name;
    std::function<void(TProject&, TOption&)> Craft;
    std::string Message;
  };
  const std::string dir = Dir.Path;
  const std::string evilCr = dir + "/main.asm\rsh -c \"id>PWNED\"\r.asm";
  const std::string evilLf = dir + "/main.asm\nsh -c \"id>PWNED\"\n.asm";
  const TCase cases[] = {
      {"source entry, CR", [&](TProject& p, TOption&) { p.Files = {evilCr}; },
       "项目中的文件含有控制字符，不能编译：" + dir + "/main.asm<CR>sh -c \"id>PWNED\"<CR>.asm"},
      {"source entry, LF", [&](TProject& p, TOption&) { p.Files = {evilLf}; },
       "项目中的文件含有控制字符，不能编译：" + dir + "/main.asm<LF>sh -c \"id>PWNED\"<LF>.asm"},
      {"library entry, CR", [](TProject&, TOption& o) { o.LibNames = {"x.lib\rsh -c id\r"}; },
       "连接库含有控制字符，不能编译：x.lib<CR>sh -c id<CR>"},
      {"library entry, LF",
       [](TProject&, TOption& o) {
         // A valid library comes first, and only the bad entry is named in the problem.
         o.LibNames = {"ok.lib", "x.lib\nsh -c id"};
       },
       "连接库含有控制字符，不能编译：x.lib<LF>sh -c id"},
      {"assembler options", [](TProject&, TOption& o) { o.AsmOther = "EP\r\nsh -c id"; },
       "汇编语言命令行参数含有控制字符，不能编译：EP<CR><LF>sh -c id"},
      {"compiler options", [](TProject&, TOption& o) { o.COther = "\nsh"; },
       "C语言命令行参数含有控制字符，不能编译：<LF>sh"},
      {"linker options", [](TProject&, TOption& o) { o.LinkOther = "ramsize(256)\rsh"; },
       "连接命令行参数含有控制字符，不能编译：ramsize(256)<CR>sh"},
      {"tool directory", [](TProject&, TOption& o) { o.BinPath = "/opt\r/bin"; },
       "编译器路径含有控制字符，不能编译：/opt<CR>/bin"},
      {"include directory", [](TProject&, TOption& o) { o.IncPath = std::string("/inc\0x", 6); },
       "头文件路径含有控制字符，不能编译：/inc<NUL>x"},
      {"library directory", [](TProject&, TOption& o) { o.LibPath = "/lib\x7F"; },
       "库文件路径含有控制字符，不能编译：/lib<7FH>"},
      {"tab in a source", [&](TProject& p, TOption&) { p.Files = {dir + "/a\tb.asm"}; },
       "项目中的文件含有控制字符，不能编译：" + dir + "/a<TAB>b.asm"},
      {"double quote in a source", [&](TProject& p, TOption&) { p.Files = {dir + "/q\"dir/a\"b.asm"}; },
       "项目中的文件含有双引号，不能编译：" + dir + "/q\"dir/a\"b.asm"},
      {"double quote in a library", [](TProject&, TOption& o) { o.LibNames = {"a\" b.lib"}; },
       "连接库含有双引号，不能编译：a\" b.lib"},
      {"double quote in the options", [](TProject&, TOption& o) { o.LinkOther = "x\" y"; },
       "连接命令行参数含有双引号，不能编译：x\" y"},
      {"project file name", [&](TProject& p, TOption&) { p.FileName = dir + "/P\r.PRJ"; },
       "编译目标含有控制字符，不能编译：" + dir + "/P<CR>.PRJ"},
      {"neither GBK nor a file", [&](TProject& p, TOption&) { p.Files = {dir + "/\xFF\xFE.asm"}; },
       "项目中的文件不是有效的 GBK 文本，也不是已有的文件，不能编译：" + dir + "/<FFH><FEH>.asm"},
  };
  // Each case builds its own project, options, message list, runner and driver, so no state from
  // an earlier case can hide a refusal.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    project.FileName = Dir.File("P.PRJ");
    project.Files = {Dir.File("A.ASM"), Dir.File("B.C")};
    TOption option;
    c.Craft(project, option);
    TBuildMessageList messages;
    TFakeRunner runner;
    TBuildDriver driver(option, project, Host, messages, runner);
    EXPECT_FALSE(driver.CompileLink(""));
    EXPECT_TRUE(runner.Calls.empty());
    EXPECT_EQ(driver.Problems, std::vector<std::string>{c.Message});
    // The message window shows why, under the usual caption.
    EXPECT_EQ(messages.ShowCount, 1);
    EXPECT_EQ(messages.Lines, driver.Problems);
    EXPECT_EQ(messages.Caption, project.FileName + " : 编译结果");
    // No batch file exists at the name BatchFile derives from the project file, so the refusal
    // comes before anything is written.
    EXPECT_FALSE(Exists(TBuildDriver::BatchFile(project.FileName)));
    EXPECT_FALSE(driver.BuildOK);
    project.FileName.clear();
  }
  // A single-file build names its source as such.
  Option.AsmOther = "\r";
  // Several bad inputs are all reported in one build, in this order: the target, the source and
  // then the assembler options.
  EXPECT_FALSE(Driver.CompileLink(Dir.File("a\rb.asm")));
  EXPECT_EQ(Driver.Problems, (std::vector<std::string>{"编译目标含有控制字符，不能编译：" + Dir.File("a<CR>b.asm"),
                                                       "源文件含有控制字符，不能编译：" + Dir.File("a<CR>b.asm"),
                                                       "汇编语言命令行参数含有控制字符，不能编译：<CR>"}));
  EXPECT_TRUE(Runner.Calls.empty());
}

// Action stays set for all three builds, so a clean listing and map are written afresh each time
// after the driver's cleanup. BuildOK then turns on the runner's report alone.
TEST_F(BuildDriverTest, ToolProblemsAreShownAndSpoilTheBuild) {
  Project.FileName = Dir.File("P.PRJ");
  Project.Files = {Dir.File("A.ASM")};
  // The tools leave everything a good build leaves...
  Runner.Action = [&] {
    WriteBytes(Dir.File("A.LST"), Crlf({"A51 MACRO ASSEMBLER  A"}));
    WriteBytes(Dir.File("P.M51"), Crlf({"LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"}));
  };
  ASSERT_TRUE(Driver.CompileLink(""));
  EXPECT_TRUE(Driver.BuildOK);
  EXPECT_TRUE(Driver.Problems.empty());
  // ...but the runner says a tool failed, or the batch could not start.
  Runner.Problems = {"程序运行失败（退出码 2）：/opt/omf51/bin/L51", "找不到程序：/opt/omf51/bin/OH51.exe"};
  ASSERT_TRUE(Driver.CompileLink(""));
  EXPECT_FALSE(Driver.BuildOK);
  // The runner's problems are copied unchanged into Problems and appended as the last lines of the
  // message list.
  EXPECT_EQ(Driver.Problems, Runner.Problems);
  ASSERT_GE(Messages.Lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(Messages.Lines.end() - 2, Messages.Lines.end()), Runner.Problems);
  Runner.Problems.clear();
  // When the batch cannot start, the last message line names the batch file.
  Runner.Started = false;
  ASSERT_TRUE(Driver.CompileLink(""));
  EXPECT_FALSE(Driver.BuildOK);
  EXPECT_EQ(Messages.Lines.back(), "不能运行批处理文件：" + Dir.File("P.BAT"));
}

TEST_F(BuildDriverTest, AnEmptyProjectLinksNothingWithoutLosingACharacter) {
  Project.FileName = Dir.File("P.PRJ");
  ASSERT_TRUE(Driver.BuildProject());
  // With no sources, the empty object list still leaves its separator, giving two blanks between
  // L51.exe and "to".
  EXPECT_NE(ReadBytes(Dir.File("P.BAT")).find("/opt/omf51/bin/L51.exe  to P.OMF ramsize(256)\r\n"), std::string::npos);
}

TEST_F(BuildDriverTest, NothingToBuildRunsNothing) {
  // With neither a project file nor a source, CompileLink returns false and does nothing visible.
  EXPECT_FALSE(Driver.CompileLink(""));
  EXPECT_TRUE(Runner.Calls.empty());
  EXPECT_TRUE(Host.Messages.empty());
  EXPECT_EQ(Messages.ShowCount, 0);
}

TEST_F(BuildDriverTest, ABatchFileThatCannotBeCreatedIsReported) {
  // The directory "gone" does not exist, so X.BAT cannot be created. That failure goes to the
  // host, not to the message list.
  const std::string source = Dir.File("gone/X.C");
  EXPECT_FALSE(Driver.CompileLink(source));
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"不能创建文件：" + Dir.File("gone/X.BAT")});
  EXPECT_TRUE(Runner.Calls.empty());
}

TEST_F(BuildDriverTest, ListingsAreLookedForWhereTheToolsWriteThem) {
  // For a project, a listing is looked for in the project's directory under the source's stem, so
  // /w/src/b.c gives /w/b.LST. A single file's listing sits beside it.
  EXPECT_EQ(TBuildDriver::ListingFile("/w/P.PRJ", "/w/a.asm"), "/w/a.LST");
  EXPECT_EQ(TBuildDriver::ListingFile("/w/P.PRJ", "/w/src/b.c"), "/w/b.LST");
  EXPECT_EQ(TBuildDriver::ListingFile("/w/x.c", "/w/x.c"), "/w/x.LST");
}

TEST_F(BuildDriverTest, TheLoadFileIsTheLinkerOutputInEitherCase) {
  Driver.CurrentFile = Dir.File("x.c");
  // OutputFile names the lower-case .omf unless an upper-case .OMF already exists.
  EXPECT_EQ(Driver.OutputFile(), Dir.File("x.omf"));
  WriteBytes(Dir.File("x.OMF"), "");
  EXPECT_EQ(Driver.OutputFile(), Dir.File("x.OMF"));
}

}  // namespace
