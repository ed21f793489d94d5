#include <gtest/gtest.h>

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

}  // namespace
