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

class TFakeRunner : public IBatchRunner {
 public:
  struct TCall {
    std::string Batch;
    int CmdShow;
    std::string CurrentDir;
  };
  std::vector<TCall> Calls;
  std::function<void()> Action;
  bool RunBatch(const std::string& batchFile, int cmdShow) override {
    Calls.push_back({batchFile, cmdShow, std::filesystem::current_path().string()});
    if (Action) Action();
    return true;
  }
};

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
  TBuildDriver Driver{Option, Project, Host, Messages, Runner};
};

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
  EXPECT_EQ(Status.Events, (std::vector<std::string>{"start 正在编译，请稍等", "end"}));
  EXPECT_EQ(Editors.Asked, Project.Files);
}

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

  Option.LibNames.clear();
  ASSERT_TRUE(Driver.BuildFile(Dir.File("boot.asm")));
  EXPECT_NE(ReadBytes(Dir.File("boot.BAT")).find(" DB SB XR RB(0) PR(boot.LST) EP OJ(boot.o)\r\n"), std::string::npos);
}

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
  EXPECT_EQ(batch.substr(batch.size() - 15), "echo off\r\ncls\r\n");
}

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
  Editors.CancelAt = Dir.File("C.C");
  EXPECT_FALSE(Driver.CompileLink(Dir.File("C.C")));
  EXPECT_FALSE(Exists(Dir.File("C.BAT")));
}

TEST_F(BuildDriverTest, OldListingsAndHexFilesAreDeletedBeforeTheToolsRun) {
  Project.FileName = Dir.File("P.PRJ");
  Project.Files = {Dir.File("A.ASM")};
  for (const char* name : {"A.LST", "P.HEX", "S.LST", "S.HEX", "P.M51"}) WriteBytes(Dir.File(name), "old");
  std::vector<bool> present;
  Runner.Action = [&] {
    for (const char* name : {"A.LST", "P.HEX", "S.LST", "S.HEX", "P.M51"}) present.push_back(Exists(Dir.File(name)));
  };
  ASSERT_TRUE(Driver.BuildProject());
  EXPECT_EQ(present, (std::vector<bool>{false, false, true, true, true}));
  present.clear();
  Project.FileName.clear();
  ASSERT_TRUE(Driver.BuildFile(Dir.File("S.C")));
  EXPECT_EQ(present, (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(BuildDriverTest, AnEmptyProjectLinksNothingWithoutLosingACharacter) {
  Project.FileName = Dir.File("P.PRJ");
  ASSERT_TRUE(Driver.BuildProject());
  EXPECT_NE(ReadBytes(Dir.File("P.BAT")).find("/opt/omf51/bin/L51.exe  to P.OMF ramsize(256)\r\n"), std::string::npos);
}

TEST_F(BuildDriverTest, NothingToBuildRunsNothing) {
  EXPECT_FALSE(Driver.CompileLink(""));
  EXPECT_TRUE(Runner.Calls.empty());
  EXPECT_TRUE(Host.Messages.empty());
  EXPECT_EQ(Messages.ShowCount, 0);
}

TEST_F(BuildDriverTest, ABatchFileThatCannotBeCreatedIsReported) {
  const std::string source = Dir.File("gone/X.C");
  EXPECT_FALSE(Driver.CompileLink(source));
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"不能创建文件：" + Dir.File("gone/X.BAT")});
  EXPECT_TRUE(Runner.Calls.empty());
}

TEST_F(BuildDriverTest, ListingsAreLookedForWhereTheToolsWriteThem) {
  EXPECT_EQ(TBuildDriver::ListingFile("/w/P.PRJ", "/w/a.asm"), "/w/a.LST");
  EXPECT_EQ(TBuildDriver::ListingFile("/w/P.PRJ", "/w/src/b.c"), "/w/b.LST");
  EXPECT_EQ(TBuildDriver::ListingFile("/w/x.c", "/w/x.c"), "/w/x.LST");
}

TEST_F(BuildDriverTest, TheLoadFileIsTheLinkerOutputInEitherCase) {
  Driver.CurrentFile = Dir.File("x.c");
  EXPECT_EQ(Driver.OutputFile(), Dir.File("x.omf"));
  WriteBytes(Dir.File("x.OMF"), "");
  EXPECT_EQ(Driver.OutputFile(), Dir.File("x.OMF"));
}

}  // namespace
