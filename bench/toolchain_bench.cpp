// Speed of the bundled tool chain, as the build runs it (separate
// programs): A51 on a generated 10,000-line source (target below 0.5 s),
// L51 on its object, and "wb51 build" of the lab examples (target below
// 2 s each; the C examples include SDCC's own compile time). Every figure
// is the best and the mean of several runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string ToolDir = std::string(WB51_BINARY_DIR) + "/toolchain51";
const std::string Wb51 = std::string(WB51_BINARY_DIR) + "/tools/wb51/wb51";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A lab-style source of exactly `lines` lines: a subroutine per 20 lines
// with a loop, table data, data definitions and comments.
std::string MakeSource(int lines) {
  // These four header lines are why the line count n starts at 4.
  std::string text = "; 基准测试：生成的源程序\n\tORG 0\n\tLJMP MAIN\n\tORG 30H\n";
  int n = 4, k = 0;
  // Each block is exactly 20 lines, blank line included; for 10,000 lines, 499 blocks bring n to
  // 9,984, the next block would pass 9,998, so 14 NOPs follow and the final two lines make 10,000.
  while (n < lines - 2) {
    char block[1024];
    std::snprintf(block, sizeof block,
                  "; 子程序 %d\n"
                  "V%d\tDATA 30H+%d\n"
                  "S%d:\tMOV R0,#V%d\n"
                  "\tMOV R7,#10\n"
                  "L%d:\tMOV A,@R0\n"
                  "\tADD A,#%d\n"
                  "\tMOV @R0,A\n"
                  "\tINC R0\n"
                  "\tDJNZ R7,L%d\n"
                  "\tMOV DPTR,#T%d\n"
                  "\tCLR A\n"
                  "\tMOVC A,@A+DPTR\n"
                  "\tCJNE A,#%d,N%d\n"
                  "N%d:\tSETB ACC.%d\n"
                  "\tANL A,#0F0H OR (%d AND 0FH)\n"
                  "\tJNB ACC.%d,Q%d\n"
                  "Q%d:\tRET\n"
                  "T%d:\tDB %d,%d,'AB'\n"
                  "\tDW T%d, S%d\n"
                  "\n",
                  k, k, k % 64, k, k, k, k & 0xFF, k, k, k & 0xFF, k, k, k % 8, k & 0xFF, k % 8, k, k, k, k & 0xFF,
                  (k * 7) & 0xFF, k, k);
    // V uses k % 64, so its address stays within 30H to 6FH; immediates use k & 0xFF to stay
    // byte-sized.
    text += block;
    n += 20;
    ++k;
    if (n + 20 > lines - 2) break;
  }
  // Pads with NOPs until only the two closing lines remain.
  while (n < lines - 2) {
    text += "\tNOP\n";
    ++n;
  }
  text += "MAIN:\tSJMP MAIN\n\tEND\n";
  return text;
}

// Wall time of a command; a failed command counts as never finishing.
double Seconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const auto end = std::chrono::steady_clock::now();
  if (rc != 0) {
    std::fprintf(stderr, "command failed (%d): %s\n", rc, command.c_str());
    return 1e9;
  }
  return std::chrono::duration<double>(end - start).count();
}

// Sorting puts the best time first and any 1e9 failure last, so one failed run marks the whole
// measurement FAILED.
void Report(const char* what, std::vector<double> times, double target) {
  std::sort(times.begin(), times.end());
  double mean = 0;
  for (double t : times) mean += t;
  mean /= static_cast<double>(times.size());
  if (times.back() >= 1e9) {
    std::printf("%-34s FAILED\n", what);
    return;
  }
  std::printf("%-34s best %7.3f s  mean %7.3f s  (target < %.1f s)%s\n", what, times.front(), mean, target,
              times.front() < target ? "" : "  SLOWER THAN TARGET");
}

}  // namespace

int main() {
  // Only A51 is checked here; a missing L51 shows up as failed runs.
  if (!fs::exists(ToolDir + "/A51")) {
    std::fprintf(stderr, "build the tool chain first (target toolchain51)\n");
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("wb51-toolchain-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cd = "cd " + Quote(dir.string()) + " && ";

  const int lines = 10000;
  const std::string source = MakeSource(lines);
  std::ofstream(dir / "BIG.ASM", std::ios::binary) << source;
  std::printf("source: %d lines, %zu bytes\n", lines, source.size());

  std::vector<double> a51, l51;
  // A51 and L51 alternate, so each L51 run links the BIG.o written by the A51 run just before it.
  for (int run = 0; run < 5; ++run) {
    a51.push_back(
        Seconds(cd + Quote(ToolDir + "/A51") + " BIG.ASM DB SB XR 'RB(0)' 'PR(BIG.LST)' 'OJ(BIG.o)' >/dev/null"));
    l51.push_back(Seconds(cd + Quote(ToolDir + "/L51") + " BIG.o TO BIG.OMF 'RAMSIZE(256)' >/dev/null"));
  }
  Report("A51, 10,000 lines", a51, 0.5);
  Report("L51, its object", l51, 0.5);
  // Lines per second from the fastest run; a best of 0.25 s gives 40,000 lines/s.
  std::printf("A51 speed: %.0f lines/s (best run)\n", lines / *std::min_element(a51.begin(), a51.end()));

  struct Example {
    const char* folder;
    const char* target;
  } examples[] = {{"blink", "BLINK.ASM"},   {"table", "TABLE.ASM"}, {"sort", "SORT.PRJ"},
                  {"lights", "LIGHTS.PRJ"}, {"mixed", "MIXED.PRJ"}, {"c_two_files", "SCORES.PRJ"}};
  for (const Example& e : examples) {
    const fs::path from = fs::path(WB51_SOURCE_DIR) / "examples" / e.folder;
    // Examples without their target file are skipped, and the C examples are skipped too when C51
    // was not built.
    if (!fs::exists(from / e.target)) continue;
    const bool isC = std::string(e.folder) == "mixed" || std::string(e.folder) == "c_two_files";
    if (isC && !fs::exists(ToolDir + "/C51")) continue;
    const fs::path to = dir / e.folder;
    // Each example is copied once, so its three builds run in the same folder.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<double> times;
    for (int run = 0; run < 3; ++run)
      times.push_back(
          Seconds("cd " + Quote(to.string()) + " && " + Quote(Wb51) + " build " + e.target + " >/dev/null 2>&1"));
    // Each example build is held to a 2 s target.
    Report((std::string("wb51 build ") + e.folder + "/" + e.target).c_str(), times, 2.0);
  }
  fs::remove_all(dir);
  return 0;
}
