#pragma once
// The ready-made laboratory experiments expected in the target's program
// memory: each row an entry address and the caption of its menu entry.
// Choosing one sets the PC to the entry address. The hardware list has no
// experiment fourteen. Captions are UTF-8; some end in a tab character.
// Qt-free.
#include <cstdint>
#include <span>

namespace wb51 {

struct TExperiment {
  uint16_t Entry;
  const char* Caption;
};

std::span<const TExperiment> SoftwareExperimentTable();
std::span<const TExperiment> HardwareExperimentTable();

}  // namespace wb51
