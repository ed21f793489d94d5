#include "views/StopwatchModel.h"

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

}  // namespace wb51
