// Speed of C51, the C compiler bridge, beside SDCC's own compile time: for
// each source, SDCC's part (preprocessing and compiling, as C51 runs it)
// and C51's whole run (dialect translation, SDCC, assembler translation,
// A51, object rewrite, listing). Sources: the two-file C example and a generated
// C file of about 1,000 lines. Every figure is the best and the mean of
// several runs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string C51 = std::string(WB51_BINARY_DIR) + "/toolchain51/C51";

// A lab-style C file: many small functions with loops, arithmetic on int
// and long, arrays in data and xdata, bits and SFR accesses.
std::string MakeSource(int functions) {
  std::string text = "#include <reg52.h>\n#include <intrins.h>\nsbit LED = P1^0;\nunsigned char xdata buf[64];\n";
  for (int k = 0; k < functions; ++k) {
    char f[1024];
    std::snprintf(f, sizeof f,
                  "/* 函数 %d */\n"
                  "int xdata v%d;\n"
                  "long xdata acc%d;\n"
                  "int f%d(int a, unsigned char b)\n"
                  "{\n"
                  "    unsigned char i;\n"
                  "    int s = a;\n"
                  "    for (i = 0; i < b; i++) {\n"
                  "        s += buf[(i + %d) & 63] * %d;\n"
                  "        acc%d += (long)s * %d;\n"
                  "    }\n"
                  "    if (s > %d) LED = !LED;\n"
                  "    v%d = s / 3;\n"
                  "    P2 = _crol_(b, 1);\n"
                  "    return s;\n"
                  "}\n",
                  k, k, k, k, k, k % 7 + 1, k, k + 2, k * 10, k);
    text += f;
  }
  text += "void main(void)\n{\n";
  for (int k = 0; k < functions; ++k) text += "    f" + std::to_string(k) + "(" + std::to_string(k) + ", 4);\n";
  text += "    while (1)\n        ;\n}\n";
  return text;
}

struct TTimes {
  double Sdcc = 0, Total = 0;
};

// One C51 run in dir; the times C51 prints with --times.
bool RunOnce(const fs::path& dir, const std::string& source, TTimes& t) {
  const std::string cmd =
      "cd '" + dir.string() + "' && '" + C51 + "' --times '" + source + "' DB OE 'RB(0)' 'OT(5)' SM 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return false;
  char line[512];
  bool found = false;
  std::string said;
  while (std::fgets(line, sizeof line, pipe)) {
    said += line;
    double sdcc = 0, total = 0;
    const char* p = std::strstr(line, ": SDCC ");
    if (p && std::sscanf(p, ": SDCC %lf ms, C51 in all %lf ms", &sdcc, &total) == 2) {
      t.Sdcc = sdcc;
      t.Total = total;
      found = true;
    }
  }
  const bool ok = ::pclose(pipe) == 0 && found;
  if (!ok) std::printf("%s", said.c_str());
  return ok;
}

void Measure(const fs::path& dir, const std::string& source, int runs) {
  std::vector<TTimes> all;
  for (int k = 0; k < runs; ++k) {
    TTimes t;
    if (!RunOnce(dir, source, t)) {
      std::printf("%-28s C51 failed\n", source.c_str());
      return;
    }
    all.push_back(t);
  }
  auto best = [&](auto member) {
    double b = 1e30;
    for (const TTimes& t : all) b = std::min(b, t.*member);
    return b;
  };
  auto mean = [&](auto member) {
    double s = 0;
    for (const TTimes& t : all) s += t.*member;
    return s / static_cast<double>(all.size());
  };
  const double sdccBest = best(&TTimes::Sdcc), totalBest = best(&TTimes::Total);
  std::printf("%-28s SDCC %7.1f ms (mean %7.1f)   C51 in all %7.1f ms (mean %7.1f)   C51's own part %6.1f ms\n",
              source.c_str(), sdccBest, mean(&TTimes::Sdcc), totalBest, mean(&TTimes::Total), totalBest - sdccBest);
}

}  // namespace

int main() {
  if (!fs::exists(C51)) {
    std::printf("C51 not built: %s\n", C51.c_str());
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("wb51-c51-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = fs::path(WB51_SOURCE_DIR) / "examples";
  fs::copy(examples / "c_two_files", dir, fs::copy_options::recursive);
  const std::string big = MakeSource(60);
  std::ofstream(dir / "BIG.C") << big;
  int lines = static_cast<int>(std::count(big.begin(), big.end(), '\n'));

  std::printf("C51 beside SDCC (best of 5 runs; SDCC = SDCC's preprocessing and compiling)\n");
  for (const char* source : {"MAIN.C", "CALC.C"}) Measure(dir, source, 5);
  std::printf("generated BIG.C, %d lines:\n", lines);
  Measure(dir, "BIG.C", 5);
  fs::remove_all(dir);
  return 0;
}
