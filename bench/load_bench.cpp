// Program loading speed: a 64 KB Intel HEX image, and an OMF-51 object with
// 10,000 line-number records (one per record) plus its 10,000-line C source
// and 2,000 symbols. Each file is loaded several times through LoadFile; the
// best and the mean time are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/OmfWriter.h"
#include "common/Host.h"
#include "mcu/Cpu.h"
#include "objcode/Omf.h"

namespace fs = std::filesystem;
using wb51::test::TOmfWriter;

namespace {

// Builds 4,096 data records of 16 bytes each, covering 0000H to FFFFH, then the end record; each
// byte is (address + 7k) & 0xFF, so the record at 0010H starts 10H, 17H, 1EH.
std::string MakeHex() {
  std::string text;
  char line[64];
  for (uint32_t address = 0; address < 0x10000; address += 16) {
    int n = std::snprintf(line, sizeof line, ":10%04X00", address);
    std::string rec(line, static_cast<size_t>(n));
    // The checksum sum starts with the count byte 10H and both address bytes; record type 00 adds
    // nothing.
    unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
    for (int k = 0; k < 16; ++k) {
      unsigned b = (address + static_cast<unsigned>(k) * 7) & 0xFF;
      sum += b;
      std::snprintf(line, sizeof line, "%02X", b);
      rec += line;
    }
    // The checksum is the two's complement of the sum's low byte; the outer mask turns a low byte
    // of 00 into checksum 00 instead of 100H.
    std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += rec + line;
  }
  return text + ":00000001FF\r\n";
}

// Writes a 10,000-line CRLF source big.c, then an OMF module with 2,000 symbols, 100 procedures of
// 200H zero bytes from f * 200H (filling 0000H to C7FFH) and one line record per source line.
void MakeOmf(const fs::path& dir) {
  constexpr int Lines = 10000;
  std::ofstream src(dir / "big.c", std::ios::binary);
  for (int i = 1; i <= Lines; ++i) src << "    x = x + " << i << ";  /* line " << i << " */\r\n";
  src.close();
  TOmfWriter w;
  w.ModuleHeader("BIG").BeginModule("BIG").SourceName("big.c");
  std::vector<wb51::test::TOmfSymbol> symbols;
  for (int i = 0; i < 2000; ++i)
    symbols.push_back({0, 2, static_cast<uint16_t>(i), 3, "symbol_number_" + std::to_string(i)});
  // Twenty symbol records of 100 symbols each.
  for (size_t i = 0; i < symbols.size(); i += 100)
    w.Symbols(std::vector<wb51::test::TOmfSymbol>(symbols.begin() + i, symbols.begin() + i + 100));
  for (int f = 0; f < 100; ++f) {
    w.BeginProc("func" + std::to_string(f));
    w.Content(static_cast<uint16_t>(f * 0x200), std::vector<uint8_t>(0x200, 0x00));
    w.EndProc();
  }
  // Line i maps to address i * 5 modulo C800H; the largest, 10,000 * 5 = 50,000 = C350H, stays
  // inside the filled code.
  for (int i = 1; i <= Lines; ++i) w.Lines({{static_cast<uint16_t>(i * 5 % 0xC800), static_cast<uint16_t>(i)}});
  w.EndModule().ModuleEnd();
  w.Save((dir / "big.omf").string());
}

// Runs load the given number of times, timing each call alone with the steady clock, and prints
// the fastest and the mean; load must count its own failures.
template <typename F>
void Time(const char* what, int runs, F&& load) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    load();
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  std::printf("%-44s best %8.2f ms   mean %8.2f ms   (%d runs)\n", what, *std::min_element(ms.begin(), ms.end()), mean,
              runs);
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("wb51-load-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "big.hex", std::ios::binary) << MakeHex();
  MakeOmf(dir);

  auto cpu = std::make_unique<wb51::TCPU>();
  wb51::TConsoleHost host;
  wb51::TOmf omf(*cpu, host);
  int failures = 0;
  // The same TOmf is reused for every load, so each load replaces what the one before left.
  Time("64 KB Intel HEX (4096 records)", 20, [&] {
    // A full image ends at FFFFH, so any other CodeEnd counts as a failure; timing goes on
    // regardless.
    if (!omf.LoadFile((dir / "big.hex").string()).Succeeded() || omf.CodeEnd != 0xFFFF) ++failures;
  });
  Time("OMF-51, 10,000 line records, C source", 20, [&] {
    if (!omf.LoadFile((dir / "big.omf").string()).Succeeded() || omf.Modules.at(0)->SourceLines.size() != 10000) ++failures;
  });
  // These counts come from the last OMF load.
  std::printf("line addresses: %d, symbols: %zu\n", omf.LineAddrs.Count(), omf.Modules.at(0)->Symbols.size());
  fs::remove_all(dir);
  if (failures) std::printf("LOAD FAILURES: %d\n", failures);
  return failures ? 1 : 0;
}
