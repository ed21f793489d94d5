#pragma once
// A stand-in for the emulator behind ITargetReader and ITargetWriter that
// records every request as a line "<r|w><space> <address> <length>"
// ("rcode 0100 16", "wiram 0030 1"; address in four hexadecimal digits) and
// the SFR addresses of every set read. It may be closed, and one read
// (counted from 0) may be made to fail.
#include <cstdio>
#include <string>
#include <vector>

#include "mcu/Cpu.h"

namespace wb51::test {

struct TRecordingTarget : ITargetReader, ITargetWriter {
  bool Open = true;
  int FailingRead = -1;
  std::vector<std::string> Calls;
  std::vector<std::vector<int>> SfrSets;  // the SFR addresses of each ReadSfrSet

  bool IsOpen() const override { return Open; }
  bool ReadCodeRange(uint16_t a, uint16_t n) override { return Read("rcode", a, n); }
  bool ReadXDataRange(uint16_t a, uint16_t n) override { return Read("rxdata", a, n); }
  bool ReadIRamRange(uint8_t a, uint16_t n) override { return Read("riram", a, n); }
  bool ReadSfrRange(uint8_t a, uint16_t n) override { return Read("rsfr", a, n); }
  bool ReadSfrSet(const uint8_t (&map)[16]) override {
    std::vector<int> set;
    for (int k = 0; k < 16; ++k)
      for (int b = 0; b < 8; ++b)
        if (map[k] >> b & 1) set.push_back(0x80 + 8 * k + b);
    SfrSets.push_back(set);
    return Read("rsfrset", 0x80, static_cast<unsigned>(set.size()));
  }
  bool WriteSfr(uint8_t a) override { return Record("wsfr", a, 1), true; }
  bool WriteIRamRange(uint8_t a, uint16_t n) override { return Record("wiram", a, n), true; }
  bool WriteCodeRange(uint16_t a, uint16_t n) override { return Record("wcode", a, n), true; }
  bool WriteXDataRange(uint16_t a, uint16_t n) override { return Record("wxdata", a, n), true; }

 private:
  int Reads = 0;
  void Record(const char* what, unsigned a, unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %.4X %u", what, a, n);
    Calls.emplace_back(text);
  }
  bool Read(const char* what, unsigned a, unsigned n) {
    Record(what, a, n);
    return Reads++ != FailingRead;
  }
};

}  // namespace wb51::test
