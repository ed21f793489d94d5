#pragma once
// The cycle counter and stopwatch of the status bar: machine cycles since
// reset, and the cycles and time since the stopwatch was last reset, at
// the crystal frequency of the 12-clock core. Qt-free.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/Option.h"

namespace wb51 {

class TStopwatchModel {
 public:
  double CrystalHz = TOption::DefaultCrystalHz;

  // cycles: the simulator's counter now. A counter below the start (the
  // target was reset) restarts the stopwatch at 0.
  void Reset(uint64_t cycles) { Start = cycles; }
  uint64_t Elapsed(uint64_t cycles) const { return cycles >= Start ? cycles - Start : cycles; }
  // Microseconds of that many machine cycles (12 oscillator periods each).
  double Microseconds(uint64_t cycles) const { return static_cast<double>(cycles) * 12.0 * 1e6 / CrystalHz; }

  // "周期 123456"
  std::string CounterText(uint64_t cycles) const;
  // "秒表 1085.069 µs（1000 周期）"
  std::string StopwatchText(uint64_t cycles) const;

  // The frequency as the user writes it, in MHz: "11.0592", "12".
  static std::string MegahertzText(double hz);
  // A frequency typed in MHz ("12", "11.0592", blanks around it allowed),
  // in Hz rounded to whole hertz; nullopt for anything else or outside
  // minHz..maxHz.
  static std::optional<uint32_t> ParseMegahertz(std::string_view text, uint32_t minHz, uint32_t maxHz);

 private:
  uint64_t Start = 0;
};

}  // namespace wb51
