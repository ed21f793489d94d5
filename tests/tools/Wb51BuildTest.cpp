// wb51 build, run as a child process on sources and projects in a
// temporary directory, with shell scripts standing in for the tool chain.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "project/Option.h"
#include "project/Project.h"

namespace {

namespace fs = std::filesystem;

// The stand-in for every tool: logs its call (in args.log each argument in
// brackets, so a split or merged argument shows), says something on
// standard output, copies a canned listing (PR(...)) or map, and creates
// the object or output file.
const char* const FakeTool = R"SH(#!/bin/sh
echo "$(basename "$0") $*" >> "$WB51_FAKE_DIR/calls.log"
{ printf '%s' "$(basename "$0")"; printf ' [%s]' "$@"; echo; } >> "$WB51_FAKE_DIR/args.log"
echo "TOOL CHATTER"
prev=""
for a in "$@"; do
  case "$a" in
    "PR("*")") f=${a#PR(}; f=${f%)}; if [ -f "$WB51_FAKE_DIR/$f" ]; then cp "$WB51_FAKE_DIR/$f" "./$f"; fi ;;
    "OJ("*")") f=${a#OJ(}; f=${f%)}; : > "./$f" ;;
  esac
  if [ "$prev" = "to" ]; then
    base=${a%.*}
    if [ -f "$WB51_FAKE_DIR/$base.M51" ]; then cp "$WB51_FAKE_DIR/$base.M51" "./$base.M51"; fi
    : > "./$a"
  fi
  prev="$a"
done
)SH";

// Joins the lines, ending each with CR LF as the canned listings and maps expect, so {"A", "B"}
// gives "A\r\nB\r\n".
std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

using TResult = wb51::test::TToolResult;

// Splits the scratch directory three ways: bin holds the fake tools, canned holds their canned
// listings and maps plus the calls.log and args.log they append to, and work holds the sources and
// projects.
class Wb51BuildTest : public wb51::test::TScratchDirTest {
 protected:
  void SetUp() override {
    // The base SetUp must run first, because it creates Dir, which every path below depends on.
    TScratchDirTest::SetUp();
    for (const char* sub : {"bin", "canned", "work"}) fs::create_directories(Dir / sub);
    // The assembler and compiler are looked up with .exe and the linker and converter without it;
    // each gets the same script and is made executable so posix_spawn can run it.
    for (const char* tool : {"A51.exe", "C51.exe", "L51", "OH51"}) {
      Write(Dir / "bin" / tool, FakeTool);
      ::chmod((Dir / "bin" / tool).c_str(), 0755);
    }
  }

  // Binary mode keeps each CR LF byte for byte; truncation makes a rewrite in a later step or case
  // replace the whole file.
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string Read(const fs::path& path) { return wb51::test::ReadWholeFile(path); }

  // Runs "wb51 build ARGS" in directory cwd, with the fake tools reading
  // their canned output from Dir/canned.
  TResult Build(const fs::path& cwd, const std::vector<std::string>& args) {
    std::vector<std::string> all{"build"};
    all.insert(all.end(), args.begin(), args.end());
    // The scratch directory catches the child's output files, and WB51_FAKE_DIR points every fake
    // tool at canned for its logs and copied files.
    return wb51::test::RunChild(WB51_EXE, all, Dir, cwd, {"WB51_FAKE_DIR=" + (Dir / "canned").string()});
  }
};

// A linker map whose summary line reports no warnings or errors; the fake linker copies it in when
// its output is named after "to".
const std::string CleanMap = Crlf({"LINKER", "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"});

TEST_F(Wb51BuildTest, ASingleSourceWithARelativeBinPath) {
  Write(Dir / "work" / "X.C", "void main(void) {}\n");
  Write(Dir / "canned" / "X.LST", Crlf({"C51 COMPILER V6", "*** WARNING C280 IN LINE 1 OF X.C: 'i': unreferenced"}));
  Write(Dir / "canned" / "X.M51", CleanMap);
  // "bin" is relative, so it must resolve against the working directory Dir for the tools to be
  // found.
  TResult r = Build(Dir, {"work/X.C", "--bin-path", "bin"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  const std::string source = (Dir / "work" / "X.C").string();
  // The compiler warning comes back as "<source path> :WARNING IN (LINE n), text", followed by the
  // compile summary, a blank line and the map's summary.
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                           source + " :WARNING IN (LINE 1), 'i': unreferenced",
                           "COMPILE COMPLETED,   1 WARNING(S),   0 ERROR(S)",
                           "",
                           "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)",
                       }));
  // The tools' own chatter ends up on standard error, which keeps standard output to the summary
  // lines checked above.
  EXPECT_NE(r.Err.find("TOOL CHATTER"), std::string::npos);
  EXPECT_TRUE(fs::exists(Dir / "work" / "X.BAT"));
  EXPECT_TRUE(fs::exists(Dir / "work" / "X.OMF"));
}

TEST_F(Wb51BuildTest, AProjectWithTheSettingsOfTheCurrentDirectory) {
  // Settings with the tool directory and a library; the project's own
  // library list replaces the settings' one.
  {
    // The settings are saved in Dir, the directory the build runs in, which is where they are
    // picked up.
    wb51::TOption option((Dir / "kpx51m.dsk").string());
    option.BinPath = (Dir / "bin").string();
    option.LibNames = {"settings.lib"};
    ASSERT_TRUE(option.Save(Dir.string()));
  }
  const fs::path prj = Dir / "work" / "P.PRJ";
  {
    wb51::TProject project;
    project.Files = {(Dir / "work" / "A.ASM").string(), (Dir / "work" / "B.C").string()};
    project.Libs = {"project.lib"};
    ASSERT_EQ(project.SaveToFile(prj.string()), 0);
  }
  const std::string prjBytes = Read(prj);
  Write(Dir / "work" / "A.ASM", "NOP\n");
  Write(Dir / "work" / "B.C", "\n");
  std::vector<std::string> listing = {"A51 MACRO ASSEMBLER  A"};
  for (int n = 1; n <= 7; ++n)
    listing.push_back("0000 00            " + std::string(n < 10 ? "    " : "   ") + std::to_string(n) + "     NOP");
  listing.push_back("*** ERROR #A9 IN 7 (A.ASM, LINE 7): SYNTAX ERROR");
  Write(Dir / "canned" / "A.LST", Crlf(listing));
  Write(Dir / "canned" / "B.LST", Crlf({"C51 COMPILER V6"}));
  Write(Dir / "canned" / "P.M51", CleanMap);

  TResult r = Build(Dir, {"work/P.PRJ"});
  // One error in the listing is enough for exit code 1.
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                           (Dir / "work" / "A.ASM").string() + " :ERROR IN (LINE 7), SYNTAX ERROR",
                           "COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)",
                       }));
  const std::string calls = Read(Dir / "canned" / "calls.log");
  // The linker gets the objects in project order, joined by commas, followed by project.lib only;
  // settings.lib from the settings does not appear.
  EXPECT_NE(calls.find("L51 A.o,B.o,project.lib to P.OMF ramsize(256)"), std::string::npos) << calls;
  EXPECT_EQ(Read(prj), prjBytes);  // the project file is left as it was
}

TEST_F(Wb51BuildTest, ArgumentErrorsAndAbandonedBuilds) {
  Write(Dir / "work" / "notes.txt", "x");
  Write(Dir / "work" / "X.C", "x");
  struct TCase {
    std::vector<std::string> Args;
    int ExitCode;
  };
  // Exit code 2 covers no arguments, a source given twice, an unknown option, --bin-path without a
  // value, a missing file and a directory. Exit code 1 covers a file that is neither ASM nor C.
  const TCase cases[] = {
      {{}, 2},
      {{"work/X.C", "work/X.C"}, 2},
      {{"work/X.C", "--speed", "3"}, 2},
      {{"work/X.C", "--bin-path"}, 2},
      {{"work/missing.c"}, 2},
      {{"work"}, 2},
      {{"work/notes.txt", "--bin-path", "bin"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    TResult r = Build(Dir, c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    // Whatever the failure, nothing goes to standard output and the reason goes to standard error.
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(r.Err.empty());
  }
  // Without --bin-path the rejection of notes.txt still says it is not one of the two types, ASM
  // and C.
  EXPECT_NE(Build(Dir, {"work/notes.txt"}).Err.find("不是 ASM,C 两种类型之一"), std::string::npos);
}

// Nothing named PWNED* anywhere under dir: no crafted text ran a command.
std::vector<std::string> Pwned(const fs::path& dir) {
  // The search is recursive from dir and matches file names that start with PWNED. An empty result
  // means no injected text created its file.
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind("PWNED", 0) == 0) found.push_back(e.path().string());
  return found;
}

std::string Record(uint8_t tag, const std::string& text) {
  // The layout is a tag byte, then the text's length in two bytes, low byte first, then the text
  // itself. A 300-character text gives the length bytes 0x2C, 0x01.
  std::string r{static_cast<char>(tag), static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)};
  return r + text;
}

TEST_F(Wb51BuildTest, CraftedProjectsAndSettingsRunNothingAndSayWhy) {
  // A project or settings file whose entries hold a carriage return or a
  // line feed would end a batch line early and make the rest a command.
  struct TCase {
    const char* Name;
    std::string Project;  // the .PRJ bytes
    std::string AsmOther, LinkOther;
    std::string Message;
  };
  const std::string work = (Dir / "work").string();
  // A well-formed source entry comes first so the library cases get past the source check and
  // reach the library entry.
  const std::string good = Record(1, work + "/A.ASM");
  // The expected messages show each CR as <CR> and each LF as <LF>. The double-quote case quotes
  // the path unchanged.
  const TCase cases[] = {
      {"source entry, CR", Record(1, "main.asm\rsh -c \"id>PWNED_SRC\"\r.asm"), "", "ramsize(256)",
       "项目中的文件含有控制字符，不能编译：main.asm<CR>sh -c \"id>PWNED_SRC\"<CR>.asm"},
      {"source entry, LF", Record(1, "main.asm\nsh -c \"id>PWNED_SRC\"\n.asm"), "", "ramsize(256)",
       "项目中的文件含有控制字符，不能编译：main.asm<LF>sh -c \"id>PWNED_SRC\"<LF>.asm"},
      {"library entry, CR", good + Record(0, "x.lib\rsh -c \"id>PWNED_LIB\"\r"), "", "ramsize(256)",
       "连接库含有控制字符，不能编译：x.lib<CR>sh -c \"id>PWNED_LIB\"<CR>"},
      {"library entry, LF", good + Record(0, "x.lib\nsh -c \"id>PWNED_LIB\"\n"), "", "ramsize(256)",
       "连接库含有控制字符，不能编译：x.lib<LF>sh -c \"id>PWNED_LIB\"<LF>"},
      {"assembler options, CR", good, "EP\rsh -c \"id>PWNED_OPT\"\r", "ramsize(256)",
       "汇编语言命令行参数含有控制字符，不能编译：EP<CR>sh -c \"id>PWNED_OPT\"<CR>"},
      {"linker options, LF", good, "", "ramsize(256)\nsh -c \"id>PWNED_OPT\"",
       "连接命令行参数含有控制字符，不能编译：ramsize(256)<LF>sh -c \"id>PWNED_OPT\""},
      {"a double quote", Record(1, work + "/q\"dir/a\"b.asm"), "", "ramsize(256)",
       "项目中的文件含有双引号，不能编译：" + work + "/q\"dir/a\"b.asm"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      // The settings are rewritten for every case, so only that case's assembler and linker
      // options are in force.
      wb51::TOption option((Dir / "kpx51m.dsk").string());
      option.AsmOther = c.AsmOther;
      option.LinkOther = c.LinkOther;
      ASSERT_TRUE(option.Save(Dir.string()));
    }
    Write(Dir / "work" / "evil.PRJ", c.Project);
    // With the tool chain in place and with a tool directory that does not exist.
    for (const std::string& binPath : {(Dir / "bin").string(), (Dir / "nowhere").string()}) {
      TResult r = Build(Dir, {"work/evil.PRJ", "--bin-path", binPath});
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Out, "");
      EXPECT_NE(r.Err.find("wb51 build: " + c.Message + "\n"), std::string::npos) << r.Err;
      // calls.log is never removed between cases. Its absence after all of them shows no tool ran,
      // and no batch file was written either.
      EXPECT_FALSE(fs::exists(Dir / "canned" / "calls.log"));
      EXPECT_FALSE(fs::exists(Dir / "work" / "evil.BAT"));
      EXPECT_EQ(Pwned(Dir), std::vector<std::string>{});
    }
  }
}

TEST_F(Wb51BuildTest, NamesThatAShellOrCmdWouldActOnAreNeitherSplitNorRun) {
  // Sources named with characters a shell or cmd would act on build like
  // any other: each name reaches the tools as one argument, unchanged.
  const std::vector<std::string> names = {"a&b.asm",       "x;touch PWNED1.asm", "$(touch PWNED2).asm",
                                          "%PATH%.asm",    "`touch PWNED3`.asm", "系统.asm",
                                          "it's here.asm", "a|b>c.asm"};
  wb51::TProject project;
  std::vector<std::string> objects;
  for (const std::string& name : names) {
    Write(Dir / "work" / name, "NOP\n");
    project.Files.push_back((Dir / "work" / name).string());
    // Dropping the four characters ".asm" gives the base that names the listing and object.
    const std::string base = name.substr(0, name.size() - 4);
    Write(Dir / "canned" / (base + ".LST"), Crlf({"A51 MACRO ASSEMBLER  " + base}));
    objects.push_back(base + ".o");
  }
  ASSERT_EQ(project.SaveToFile((Dir / "work" / "P.PRJ").string()), 0);
  Write(Dir / "canned" / "P.M51", CleanMap);
  TResult r = Build(Dir, {"work/P.PRJ", "--bin-path", "bin"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  const std::string args = Read(Dir / "canned" / "args.log");
  std::string linked;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string base = names[i].substr(0, names[i].size() - 4);
    // args.log brackets each argument, so this match proves the full source path arrived as one
    // unchanged argument, followed by the fixed switches, PR(base.LST) and OJ(base.o).
    EXPECT_NE(args.find("A51.exe [" + project.Files[i] + "] [DB] [SB] [XR] [RB(0)] [PR(" + base + ".LST)] [OJ(" + base +
                        ".o)]\n"),
              std::string::npos)
        << names[i] << "\n"
        << args;
    // The fake tool creates the object in its working directory, so finding it under work shows
    // the assembler ran there.
    EXPECT_TRUE(fs::exists(Dir / "work" / (base + ".o"))) << base;
    // The objects are joined with commas and no blanks into the single linker argument checked
    // below.
    linked += (i ? "," : "") + objects[i];
  }
  EXPECT_NE(args.find("L51 [" + linked + "] [to] [P.OMF] [ramsize(256)]\n"), std::string::npos) << args;
  EXPECT_EQ(Pwned(Dir), std::vector<std::string>{});
  project.FileName.clear();
}

TEST_F(Wb51BuildTest, AFailedLinkAfterAGoodBuildExitsWithFailure) {
  Write(Dir / "work" / "X.C", "void main(void) {}\n");
  Write(Dir / "canned" / "X.LST", Crlf({"C51 COMPILER V6"}));
  Write(Dir / "canned" / "X.M51", CleanMap);
  TResult first = Build(Dir, {"work/X.C", "--bin-path", "bin"});
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  ASSERT_TRUE(fs::exists(Dir / "work" / "X.M51"));
  ASSERT_TRUE(fs::exists(Dir / "work" / "X.OMF"));
  // The linker now fails and writes nothing: the map and program of the
  // first build must not pass for this one's.
  Write(Dir / "bin" / "L51", "#!/bin/sh\nexit 2\n");
  TResult r = Build(Dir, {"work/X.C", "--bin-path", "bin"});
  EXPECT_EQ(r.ExitCode, 1);
  const std::string failed = "程序运行失败（退出码 2）：" + (Dir / "bin" / "L51").string();
  // The link summary reports one error and is followed by the failure line, which names the
  // linker's path and its exit code.
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                           "COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)",
                           "",
                           "LINK/LOCATE RUN COMPLETE.  1 ERROR",
                           failed,
                       }));
  EXPECT_NE(r.Err.find("wb51 build: " + failed + "\n"), std::string::npos) << r.Err;
  // Both the map and the program left by the first build must be gone after this one.
  EXPECT_FALSE(fs::exists(Dir / "work" / "X.M51"));
  EXPECT_FALSE(fs::exists(Dir / "work" / "X.OMF"));  // nothing stale left to load
}

TEST_F(Wb51BuildTest, AMissingToolIsNamedOnStandardError) {
  Write(Dir / "work" / "X.C", "void main(void) {}\n");
  Write(Dir / "canned" / "X.M51", CleanMap);
  // Only the compiler is removed, so the failure can come only from looking it up.
  fs::remove(Dir / "bin" / "C51.exe");
  TResult r = Build(Dir, {"work/X.C", "--bin-path", "bin"});
  EXPECT_EQ(r.ExitCode, 1);
  const std::string missing = "找不到程序：" + (Dir / "bin" / "C51.exe").string();
  // The message carries the "wb51 build: " prefix and the missing compiler's full path under bin.
  EXPECT_NE(r.Err.find("wb51 build: " + missing + "\n"), std::string::npos) << r.Err;
}

}  // namespace
