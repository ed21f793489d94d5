#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileBytes.h"
#include "project/Option.h"
#include "project/Project.h"
#include "support/FileFixtures.h"

using namespace wb51;
using namespace wb51::test;

namespace {

class ProjectTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::string Path = Dir.File("P.PRJ");
};

TEST_F(ProjectTest, SourcesAreWrittenBeforeLibrariesAndEmptyEntriesAreSkipped) {
  TProject p;
  p.Files = {"/w/A.ASM", "", "/w/B.C"};
  p.Libs = {"", "/lib/C51S.LIB"};
  ASSERT_EQ(p.SaveToFile(Path), 0);
  EXPECT_EQ(ReadBytes(Path), Record(1, "/w/A.ASM") + Record(1, "/w/B.C") + Record(0, "/lib/C51S.LIB"));
  EXPECT_EQ(p.SaveToFile(""), -1);
  EXPECT_EQ(p.SaveToFile(Dir.File("no/such/dir/P.PRJ")), -1);
}

TEST_F(ProjectTest, LoadingRecordsTheRecentFileAndReadsUntilARecordIsCut) {
  const std::string full =
      Record(0, "x.lib") + Record(1, "a.c") + Record(9, "ignored") + Record(1, "b.asm") + Record(0, "y.lib");
  struct TCase {
    size_t Length;
    std::vector<std::string> Files, Libs;
  };
  const size_t firstTwo = Record(0, "x.lib").size() + Record(1, "a.c").size();
  const TCase cases[] = {
      {0, {}, {}},
      {2, {}, {}},
      {firstTwo - 1, {}, {"x.lib"}},
      {firstTwo, {"a.c"}, {"x.lib"}},
      {full.size() - 1, {"a.c", "b.asm"}, {"x.lib"}},
      {full.size(), {"a.c", "b.asm"}, {"x.lib", "y.lib"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.Length));
    WriteBytes(Path, full.substr(0, c.Length));
    TProject p;
    p.Files = {"stale"};
    p.Libs = {"stale"};
    std::vector<std::string> recent;
    p.AddRecentFile = [&](const std::string& f) { recent.push_back(f); };
    EXPECT_EQ(p.LoadFromFile(Path), 0);
    EXPECT_EQ(recent, std::vector<std::string>{Path});
    EXPECT_EQ(p.FileName, Path);
    EXPECT_EQ(p.Files, c.Files);
    EXPECT_EQ(p.Libs, c.Libs);
    p.FileName.clear();  // no save on destruction
  }
}

TEST_F(ProjectTest, AMissingFileLeavesAnEmptyProjectOfThatName) {
  TProject p;
  p.Files = {"old.c"};
  std::vector<std::string> recent;
  p.AddRecentFile = [&](const std::string& f) { recent.push_back(f); };
  EXPECT_EQ(p.LoadFromFile(""), -1);
  EXPECT_TRUE(recent.empty());
  EXPECT_EQ(p.Files, std::vector<std::string>{"old.c"});
  EXPECT_EQ(p.LoadFromFile(Dir.File("NEW.PRJ")), -1);
  EXPECT_EQ(recent.size(), 1u);
  EXPECT_TRUE(p.IsOpen());
  EXPECT_TRUE(p.Files.empty());
  p.FileName.clear();
}

TEST_F(ProjectTest, LibrariesFollowTheOpenProject) {
  TOption option;
  TProject project;
  {
    TProject first;
    first.Files = {"/w/A.ASM"};
    first.Libs = {"one.lib", "two.lib"};
    ASSERT_EQ(first.SaveToFile(Path), 0);
  }
  ASSERT_EQ(OpenProject(project, option, Path), 0);
  EXPECT_EQ(option.LibNames, (std::vector<std::string>{"one.lib", "two.lib"}));

  // Confirming the tool options hands the edited list to the project, and
  // closing saves it with the project and empties the settings' list.
  option.LibNames = {"three.lib"};
  ToolOptionsConfirmed(project, option);
  EXPECT_EQ(project.Libs, std::vector<std::string>{"three.lib"});
  CloseProject(project, option);
  EXPECT_FALSE(project.IsOpen());
  EXPECT_TRUE(option.LibNames.empty());
  EXPECT_EQ(ReadBytes(Path), Record(1, "/w/A.ASM") + Record(0, "three.lib"));

  // Opening another project saves the open one first.
  ASSERT_EQ(OpenProject(project, option, Path), 0);
  project.Files.push_back("/w/B.C");
  const std::string other = Dir.File("Q.PRJ");
  EXPECT_EQ(OpenProject(project, option, other), -1);
  EXPECT_EQ(ReadBytes(Path), Record(1, "/w/A.ASM") + Record(1, "/w/B.C") + Record(0, "three.lib"));
  EXPECT_TRUE(option.LibNames.empty());
  project.FileName.clear();
}

TEST_F(ProjectTest, DestroyingAnOpenProjectSavesIt) {
  {
    TProject p;
    p.LoadFromFile(Path);
    p.Files = {"/w/A.ASM"};
  }
  EXPECT_EQ(ReadBytes(Path), Record(1, "/w/A.ASM"));
}

TEST_F(ProjectTest, AFileThatIsNoProjectOfOursIsNotOverwrittenByClosing) {
  // Opened as a project by mistake (another program's ".PRJ", a source
  // chosen under "所有文件", a file too large to read), then closed, given up
  // for another project or dropped with the workbench: the file stays as it
  // was.
  struct TCase {
    const char* Name;
    std::string Bytes;
    size_t Size;  // beyond the bytes: the file grown to this size
  };
  const TCase cases[] = {
      {"C source", "void main(void) {\r\n  for (;;) ;\r\n}\r\n", 0},
      {"text project of another tool", "[Project]\nName=demo\n", 0},
      {"too large", Record(1, "/w/A.ASM"), MaxTextFileSize + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Dir.File("OTHER.PRJ");
    WriteBytes(path, c.Bytes);
    if (c.Size) std::filesystem::resize_file(path, c.Size);
    const std::string before = ReadBytes(path);
    TOption option;
    for (int how = 0; how < 3; ++how) {
      TProject project;
      OpenProject(project, option, path);
      EXPECT_FALSE(project.Changed());
      std::string error;
      if (how == 0) CloseProject(project, option, &error);
      if (how == 1) OpenProject(project, option, Dir.File("NEXT.PRJ"), &error);
      if (how == 1) project.FileName.clear();
      EXPECT_EQ(error, "");
    }  // how == 2: destroyed while open
    EXPECT_EQ(ReadBytes(path), before);
    // Files of the user's own are written, as the user asked.
    TProject project;
    OpenProject(project, option, path);
    project.Files = {"/w/A.ASM"};
    CloseProject(project, option);
    EXPECT_EQ(ReadBytes(path), Record(1, "/w/A.ASM"));
  }
  // A project read and closed unchanged is not written again; one whose
  // file went away meanwhile is.
  TProject project;
  TOption option;
  WriteBytes(Path, Record(1, "/w/A.ASM"));
  OpenProject(project, option, Path);
  std::filesystem::remove(Path);
  CloseProject(project, option);
  EXPECT_EQ(ReadBytes(Path), Record(1, "/w/A.ASM"));
}

TEST_F(ProjectTest, PathsAreGbkInTheFileAndFileNamesInTheProject) {
  // Entries as the Windows program writes them, and as earlier versions of
  // this one did (UTF-8).
  std::filesystem::create_directory(Dir.File("新"));
  WriteBytes(Dir.File("新/旧.asm"), "");
  WriteBytes(Dir.File("ϵͳ.asm"), "");  // its UTF-8 name reads as "系统.asm" in GBK
  struct TCase {
    const char* Name;
    std::string Bytes;  // the record's text
    std::string Entry;  // what the project holds
    bool Reported;      // a load problem
  };
  const TCase cases[] = {
      {"GBK", "C:\\\xCF\xB5\xCD\xB3.asm", "C:\\系统.asm", false},  // valid UTF-8 too ("ϵͳ"), still GBK
      {"GBK, relative", "\xD6\xD0.c", "中.c", false},
      {"UTF-8 name of an existing file", Dir.File("新/旧.asm"), Dir.File("新/旧.asm"), false},
      {"UTF-8, relative to the project", "新/旧.asm", "新/旧.asm", false},
      {"UTF-8 that is GBK too, of an existing file", Dir.File("ϵͳ.asm"), Dir.File("ϵͳ.asm"), false},
      {"neither", "/w/\xFF\x80.asm", "/w/\xFF\x80.asm", true},  // kept as read, reported
      {"control characters", "main.asm\rsh -c id\r.asm", "main.asm\rsh -c id\r.asm", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string bytes = Record(1, c.Bytes) + Record(0, c.Bytes);
    WriteBytes(Path, bytes);
    TProject p;
    ASSERT_EQ(p.LoadFromFile(Path), 0);
    EXPECT_EQ(p.Files, std::vector<std::string>{c.Entry});
    EXPECT_EQ(p.Libs, std::vector<std::string>{c.Entry});
    if (c.Reported) {
      const std::string message = "路径既不是 GBK 文本，也不是已有的文件：/w/<FFH><80H>.asm";
      EXPECT_EQ(p.LoadProblems, (std::vector<std::string>{message, message}));
    } else {
      EXPECT_TRUE(p.LoadProblems.empty());
    }
    p.FileName.clear();
  }
  // Written back in GBK; the UTF-8 names of earlier versions too.
  TProject p;
  p.Files = {"C:\\系统.asm", Dir.File("新/旧.asm"), "/w/\xFF\x80.asm"};
  ASSERT_EQ(p.SaveToFile(Path), 0);
  EXPECT_EQ(ReadBytes(Path), Record(1, "C:\\\xCF\xB5\xCD\xB3.asm") + Record(1, Dir.Path + "/\xD0\xC2/\xBE\xC9.asm") +
                                 Record(1, "/w/\xFF\x80.asm"));
}

TEST_F(ProjectTest, ANameGbkCannotHoldIsRefusedAndTheFileKept) {
  TProject good;
  good.Files = {"/w/A.ASM"};
  ASSERT_EQ(good.SaveToFile(Path), 0);
  const std::string before = ReadBytes(Path);
  struct TCase {
    std::vector<std::string> Files, Libs;
    std::string Error;
  };
  const TCase cases[] = {
      {{"/w/A.ASM", "/w/😀.asm"}, {}, "项目中的文件含有 GBK 字符集没有的字符，不能保存：/w/😀.asm"},
      {{"/w/A.ASM"}, {"/lib/ℵ.lib"}, "连接库含有 GBK 字符集没有的字符，不能保存：/lib/ℵ.lib"},
  };
  for (const TCase& c : cases) {
    TProject p;
    p.Files = c.Files;
    p.Libs = c.Libs;
    std::string error;
    EXPECT_EQ(p.SaveToFile(Path, &error), -1);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(ReadBytes(Path), before);
  }
  std::string error;
  EXPECT_EQ(good.SaveToFile(Dir.File("no/such/dir/P.PRJ"), &error), -1);
  EXPECT_EQ(error, "不能保存文件：" + Dir.File("no/such/dir/P.PRJ"));
  // Closing tells the frame why the project was not saved.
  TOption option;
  TProject open;
  open.FileName = Path;
  open.Files = {"/w/😀.asm"};
  error.clear();
  CloseProject(open, option, &error);
  EXPECT_EQ(error, "项目中的文件含有 GBK 字符集没有的字符，不能保存：/w/😀.asm");
  EXPECT_FALSE(open.IsOpen());
  EXPECT_EQ(ReadBytes(Path), before);
}

TEST_F(ProjectTest, AFileAboveTheSizeLimitIsRefusedWithItsSize) {
  WriteBytes(Path, Record(1, "/w/A.ASM"));
  std::filesystem::resize_file(Path, MaxTextFileSize + 1);
  TProject p;
  EXPECT_EQ(p.LoadFromFile(Path), -1);
  EXPECT_TRUE(p.IsOpen());
  EXPECT_TRUE(p.Files.empty());
  EXPECT_EQ(p.LoadProblems, std::vector<std::string>{"文件太大（16777217 字节，上限 16777216 字节）：" + Path});
  p.FileName.clear();
}

}  // namespace
