#pragma once
// One run of a program in ucsim's 8051 simulator (s51, Debian package
// sdcc-ucsim) for the differential tests: the program as Intel HEX, the
// command script that loads it into cleared memories, steps it and dumps
// internal RAM, the SFRs and the start of external RAM, and the final PC
// and dump rows read back from s51's output.
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace wb51::test {

// code[begin..end] (end included) as Intel HEX records of 16 bytes.
inline std::string IntelHexOf(const uint8_t* code, unsigned begin, unsigned end) {
  std::string out;
  char line[80];
  for (unsigned at = begin; at <= end; at += 16) {
    const unsigned n = std::min(16u, end + 1u - at);
    unsigned sum = n + (at >> 8) + (at & 0xFF);
    int len = std::snprintf(line, sizeof line, ":%02X%04X00", n, at);
    for (unsigned k = 0; k < n; ++k) {
      len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "%02X", code[at + k]);
      sum += code[at + k];
    }
    std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    out += line;
  }
  return out + ":00000001FF\n";
}

// Loads hexPath into memories cleared to 0, runs steps instructions and
// dumps internal RAM (16 rows), the SFRs (8 rows) and xdataBytes of
// external RAM (a multiple of 16). s51's own stack checks are off: a
// wrapping SP is legal 8051 code.
inline std::string S51StepScript(const std::string& hexPath, uint64_t steps, unsigned xdataBytes) {
  return "set error non-classified off\nset error stack off\nset error stack_overflow off\n"
         "fill rom 0 0xffff 0\nfill iram 0 0xff 0\nfill xram 0 0xffff 0\n"
         "file \"" +
         hexPath + "\"\nstep " + std::to_string(steps) +
         "\ndump /h iram 0 0xff 16\ndump /h sfr 0x80 0xff 16\ndump /h xram 0 " + std::to_string(xdataBytes - 1) +
         " 16\nquit\n";
}

// The command line that runs such a script in batch mode (8052: 256 bytes
// of internal RAM).
inline std::string S51Command(const std::string& s51, const std::string& scriptPath) {
  return "'" + s51 + "' -t 8052 -b -q -C '" + scriptPath + "' </dev/null";
}

struct TS51Dump {
  int Pc = -1;
  std::vector<std::vector<uint8_t>> Rows;  // every 16-byte row of the dumps, in order
};

// The PC s51 stopped at and the dump rows of its output.
inline TS51Dump ParseS51Dump(const std::string& output) {
  static const std::regex row("^0x[0-9a-f]+((?: [0-9a-f]{2}){16}) .*");
  static const std::regex stop("F 0x([0-9a-f]+)\\s*$");
  TS51Dump dump;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      std::istringstream bytes(m[1].str());
      std::vector<uint8_t> r;
      for (unsigned v; bytes >> std::hex >> v;) r.push_back(static_cast<uint8_t>(v));
      dump.Rows.push_back(r);
    } else if (std::regex_search(line, m, stop)) {
      dump.Pc = static_cast<int>(std::stoul(m[1].str(), nullptr, 16));
    }
  }
  return dump;
}

}  // namespace wb51::test
