// The default tool directories on a machine without an installed tool
// chain: the tool chain built with the workbench, found from the program's
// own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "project/Option.h"

namespace wb51 {
namespace {

namespace fs = std::filesystem;

class BundledToolchainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("wb51-bundled-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root / "build" / "tools" / "wb51");
    fs::create_directories(Root / "build" / "toolchain51");
  }
  void TearDown() override {
    TOption::UseBundledToolchain({}, {});  // back to the usual defaults
    fs::remove_all(Root);
  }
  void MakeAssembler(const char* name = "A51") { std::ofstream(Root / "build" / "toolchain51" / name) << "x"; }

  fs::path Root;
};

TEST_F(BundledToolchainTest, FoundBesideOrAboveTheProgram) {
  MakeAssembler();
  const std::string expected = (Root / "build" / "toolchain51").string();
  EXPECT_EQ(TOption::FindBundledToolchain((Root / "build").string()), expected);
  EXPECT_EQ(TOption::FindBundledToolchain((Root / "build" / "tools").string()), expected);
  EXPECT_EQ(TOption::FindBundledToolchain((Root / "build" / "tools" / "wb51").string()), expected);
  // Three levels up is too far; an empty folder name finds nothing.
  fs::create_directories(Root / "build" / "a" / "b" / "c");
  EXPECT_EQ(TOption::FindBundledToolchain((Root / "build" / "a" / "b" / "c").string()), "");
  EXPECT_EQ(TOption::FindBundledToolchain(""), "");
}

TEST_F(BundledToolchainTest, AFolderWithoutTheAssemblerIsNotAToolChain) {
  EXPECT_EQ(TOption::FindBundledToolchain((Root / "build" / "tools" / "wb51").string()), "");
  MakeAssembler("A51.exe");
  EXPECT_NE(TOption::FindBundledToolchain((Root / "build" / "tools" / "wb51").string()), "");
}

#ifndef _WIN32
TEST_F(BundledToolchainTest, DefaultsFollowTheBundledToolChainUnlessTheClassicOneExists) {
  MakeAssembler();
  const std::string folder = (Root / "build" / "toolchain51").string();
  const std::string program = (Root / "build" / "tools" / "wb51").string();

  EXPECT_EQ(TOption::UseBundledToolchain(program, (Root / "no-such-dir").string()), folder);
  TOption fresh;
  EXPECT_EQ(fresh.BinPath, folder);
  EXPECT_EQ(fresh.IncPath, folder + "/inc");
  EXPECT_EQ(fresh.LibPath, folder + "/lib");
  // The compile line uses it.
  EXPECT_EQ(fresh.CompileLine("/x/S.ASM").rfind(folder + "/A51.exe /x/S.ASM", 0), 0u);

  // An installed tool chain in the classic place keeps the classic defaults.
  EXPECT_EQ(TOption::UseBundledToolchain(program, Root.string()), "");
  EXPECT_EQ(TOption().BinPath, "/opt/omf51/bin");
  EXPECT_EQ(TOption().LibPath, "/opt/omf51/lib");
}

// Settings saved before the bundled tool chain was chosen name the usual
// folders, which do not exist here: read, they name the bundled ones; a
// folder the user chose stays.
TEST_F(BundledToolchainTest, SavedUsualFoldersTakeTheBundledOnes) {
  MakeAssembler();
  const std::string settings = (Root / "kpx51m.dsk").string();
  {
    TOption old(settings);
    old.ApplyWorkingDirectory = false;
    old.BinPath = "/opt/omf51/bin";
    old.IncPath = "/home/lab/inc";
    old.LibPath = "/opt/omf51/lib";
    ASSERT_TRUE(old.Save(Root.string()));
  }
  const std::string folder = TOption::UseBundledToolchain((Root / "build" / "tools" / "wb51").string(),
                                                          (Root / "no-such-dir").string());
  ASSERT_FALSE(folder.empty());
  TOption read(settings);
  read.ApplyWorkingDirectory = false;
  ASSERT_EQ(read.Load(), 0);
  EXPECT_EQ(read.BinPath, folder);
  EXPECT_EQ(read.IncPath, "/home/lab/inc");
  EXPECT_EQ(read.LibPath, folder + "/lib");
}
#endif

}  // namespace
}  // namespace wb51
