/*
 * Formats the status-bar cycle counter and stopwatch text, and converts crystal frequencies
 * between hertz and the MHz text the user types. StopwatchText takes the elapsed cycles from
 * Elapsed and their time from Microseconds, both inline in the class, so it follows the last Reset
 * and the current CrystalHz. MegahertzText and ParseMegahertz are static and share no state with
 * the stopwatch.
 */
#include "views/StopwatchModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace wb51 {

std::string TStopwatchModel::CounterText(uint64_t cycles) const { return "周期 " + std::to_string(cycles); }

std::string TStopwatchModel::StopwatchText(uint64_t cycles) const {
  const uint64_t elapsed = Elapsed(cycles);
  char text[96];
  std::snprintf(text, sizeof text, "秒表 %.3f µs（%llu 周期）", Microseconds(elapsed),
                static_cast<unsigned long long>(elapsed));
  return text;
}

std::string TStopwatchModel::MegahertzText(double hz) {
  char text[32];
  // Six decimals of MHz keep whole hertz: 11059200 Hz prints "11.059200", which the trimming below
  // turns into "11.0592".
  std::snprintf(text, sizeof text, "%.6f", hz / 1e6);
  std::string out = text;
  // Trailing zeros say nothing: "12.000000" is "12".
  out.erase(out.find_last_not_of('0') + 1);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::optional<uint32_t> TStopwatchModel::ParseMegahertz(std::string_view text, uint32_t minHz, uint32_t maxHz) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double mhz = 0;
  // Fixed format accepts no exponent. The end check rejects anything left over, so "12MHz" or "1
  // 2" gives nullopt.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mhz, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(mhz)) return std::nullopt;
  // Rounding removes binary error in the product: "11.0592" becomes exactly 11059200. A negative
  // input falls below minHz and is rejected.
  const double hz = std::round(mhz * 1e6);
  if (hz < minHz || hz > maxHz) return std::nullopt;
  return static_cast<uint32_t>(hz);
}

}  // namespace wb51
