// The lab examples, as a user builds them: "wb51 build" with no settings
// file (the bundled tool chain is the default tool directory), then
// "wb51 run" on the simulator to known results, and "wb51 lines" showing
// the assembler source lines of the linked program.
#include <map>
#include <regex>

#include "ChildProcess.h"

namespace wb51::test {
namespace {

// What "wb51 run" printed: registers, internal RAM and SFRs.
struct TRunState {
  int Pc = -1;
  std::map<std::string, std::vector<int>> Rows;  // "IRAM 30" -> 16 bytes
  int Byte(const std::string& space, int address) const {
    char key[16];
    std::snprintf(key, sizeof key, "%s %02X", space.c_str(), address & 0xF0);
    auto it = Rows.find(key);
    return it == Rows.end() ? -1 : it->second[static_cast<size_t>(address & 15)];
  }
};

TRunState ParseRun(const std::string& out) {
  TRunState s;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PC ", 0) == 0) s.Pc = static_cast<int>(std::stoul(line.substr(3), nullptr, 16));
    std::smatch m;
    static const std::regex row("^(IRAM|SFR) ([0-9A-F]{2})((?: [0-9A-F]{2}){16})$");
    if (std::regex_match(line, m, row)) {
      std::istringstream bytes(m[3].str());
      std::vector<int> v;
      for (unsigned b; bytes >> std::hex >> b;) v.push_back(static_cast<int>(b));
      s.Rows[m[1].str() + " " + m[2].str()] = v;
    }
  }
  return s;
}

// The address of a symbol in a map file ("C:0042H  SYMBOL  DONE").
int MapSymbol(const std::string& map, const std::string& name) {
  std::smatch m;
  const std::regex line("[CDIXBN]:([0-9A-F]{4})H +(?:SYMBOL|PUBLIC) +" + name + "\\r?\\n");
  if (!std::regex_search(map, m, line)) return -1;
  return static_cast<int>(std::stoul(m[1].str(), nullptr, 16));
}

class ExamplesTest : public TScratchDirTest {
 protected:
  // Copies an example folder into the scratch directory.
  fs::path Copy(const std::string& folder) {
    const fs::path to = Dir / folder;
    fs::copy(fs::path(WB51_SOURCE_DIR) / "examples" / folder, to, fs::copy_options::recursive);
    return to;
  }
  // wb51 build in the example's folder with no settings file there.
  TToolResult Build(const fs::path& dir, const std::string& file) {
    std::vector<std::string> args{"build", file};
    if (fs::exists("/opt/omf51")) {  // an installed tool chain would be the default
      args.push_back("--bin-path");
      args.push_back(WB51_TOOLCHAIN_DIR);
    }
    return RunChild(WB51_EXE, args, Dir, dir);
  }
};

struct TExample {
  const char* folder;
  const char* target;  // built file
  const char* omf;
  int steps;
  std::vector<std::pair<int, std::vector<int>>> iram;  // address, bytes
  int p1;                                              // expected P1, or -1
};

const TExample Examples[] = {
    {"blink", "BLINK.ASM", "BLINK.OMF", 30000, {{0x30, {0x0A}}}, 0xFF},
    {"table", "TABLE.ASM", "TABLE.OMF", 1000, {{0x40, {0x5B, 0x3F, 0x5B, 0x66, 0x3F, 0x7D, 0x06, 0x7F}}}, -1},
    {"sort", "SORT.PRJ", "SORT.OMF", 3000, {{0x30, {0x00, 0x03, 0x17, 0x17, 0x29, 0x42, 0x64, 0x88, 0xA5, 0xFF}}}, -1},
    {"sort", "SORT.ASM", "SORT.OMF", 3000, {{0x30, {0x00, 0x03, 0x17, 0x17, 0x29, 0x42, 0x64, 0x88, 0xA5, 0xFF}}}, -1},
    {"lights", "LIGHTS.PRJ", "LIGHTS.OMF", 10000, {{0x08, {0x07}}}, 0x7F},
};

TEST_F(ExamplesTest, BuildAndRunToKnownResults) {
  for (const TExample& e : Examples) {
    SCOPED_TRACE(std::string(e.folder) + "/" + e.target);
    const fs::path dir = Copy(e.folder);
    TToolResult build = Build(dir, e.target);
    ASSERT_EQ(build.ExitCode, 0) << build.Out << build.Err;
    EXPECT_NE(build.Out.find("COMPILE COMPLETED,   0 WARNING(S),   0 ERROR(S)"), std::string::npos) << build.Out;
    EXPECT_NE(build.Out.find("LINK/LOCATE RUN COMPLETE.  0 ERROR(S)"), std::string::npos) << build.Out;
    const std::string omf = (dir / e.omf).string();
    ASSERT_TRUE(fs::exists(omf));
    EXPECT_TRUE(fs::exists(fs::path(omf).replace_extension(".HEX")));

    TToolResult run = Wb51({"run", omf, "--steps", std::to_string(e.steps)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    TRunState s = ParseRun(run.Out);
    const std::string map = ReadWholeFile(fs::path(omf).replace_extension(".M51"));
    EXPECT_EQ(s.Pc, MapSymbol(map, "DONE")) << "stops at DONE";
    for (const auto& [address, bytes] : e.iram)
      for (size_t k = 0; k < bytes.size(); ++k)
        EXPECT_EQ(s.Byte("IRAM", address + static_cast<int>(k)), bytes[k]) << "IRAM " << address + k;
    if (e.p1 >= 0) {
      EXPECT_EQ(s.Byte("SFR", 0x90), e.p1);
    }

    // Source-level: every module shows its assembler lines.
    TToolResult lines = Wb51({"lines", omf});
    ASSERT_EQ(lines.ExitCode, 0) << lines.Err;
    EXPECT_NE(lines.Out.find(" ASM "), std::string::npos) << lines.Out;
    EXPECT_NE(lines.Out.find("LINE "), std::string::npos) << lines.Out;
    fs::remove_all(dir);
  }
}

// The relocatable modules' listings show located addresses, so the debug
// window finds the source line of every instruction.
TEST_F(ExamplesTest, RelocatableModulesDebugAtSourceLevel) {
  const fs::path dir = Copy("lights");
  ASSERT_EQ(Build(dir, "LIGHTS.PRJ").ExitCode, 0);
  TToolResult info = Wb51({"info", (dir / "LIGHTS.OMF").string()});
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  // The lines of "SHIFT:" in MAIN.ASM and "DELAY:" in DELAY.ASM carry the
  // located addresses of those labels.
  auto lineOf = [&](const char* file, const char* label) {
    const std::string text = ReadWholeFile(dir / file);
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.find(label)), '\n')) + 1;
  };
  const std::string map = ReadWholeFile(dir / "LIGHTS.M51");
  char shift[64], delay[64];
  std::snprintf(shift, sizeof shift, "Addr(%04X)<-->Line(%4d)", MapSymbol(map, "SHIFT"), lineOf("MAIN.ASM", "SHIFT:"));
  std::snprintf(delay, sizeof delay, "Addr(%04X)<-->Line(%4d)", MapSymbol(map, "DELAY"), lineOf("DELAY.ASM", "DELAY:"));
  EXPECT_NE(info.Out.find(shift), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find(delay), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("SHIFT:  LCALL DELAY"), std::string::npos);
}

// A syntax error: the message names its line, the link fails, nothing
// stale is loaded.
TEST_F(ExamplesTest, SyntaxErrorFailsTheBuildAtItsLine) {
  const fs::path dir = Copy("sort");
  ASSERT_EQ(Build(dir, "SORT.PRJ").ExitCode, 0);  // a good build first: its outputs must not survive
  std::string text = ReadWholeFile(dir / "SORT.ASM");
  const size_t at = text.find("        JC    NEXT");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 18, "        JC    NXET");
  std::ofstream(dir / "SORT.ASM", std::ios::binary) << text;
  const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;

  TToolResult build = Build(dir, "SORT.PRJ");
  EXPECT_EQ(build.ExitCode, 1);
  EXPECT_NE(build.Out.find(":ERROR IN (LINE " + std::to_string(line) + "), UNDEFINED SYMBOL: NXET"), std::string::npos)
      << build.Out;
  EXPECT_NE(build.Out.find("COMPILE COMPLETED,   0 WARNING(S),   1 ERROR(S)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "SORT.o"));
  EXPECT_FALSE(fs::exists(dir / "SORT.OMF"));
  EXPECT_NE(ReadWholeFile(dir / "SORT.M51").find("LINK/LOCATE RUN COMPLETE.  1 ERROR(S)"), std::string::npos);
}

}  // namespace
}  // namespace wb51::test
