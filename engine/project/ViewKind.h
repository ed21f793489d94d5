#pragma once
// The view windows of the workbench, in the order the settings file keeps
// their saved bounds and open-at-exit flags.
#include <cstddef>
#include <cstdint>

namespace wb51 {

// The serial terminal and the port panel of the whole-machine simulation
// come last: the settings keep their bounds in a record of their own.
enum class TViewKind : uint8_t { Regist, Memory1, Memory2, Debug, Stack, Variable, CLMsg, Terminal, Ports };

inline constexpr size_t ViewKindCount = 9;

constexpr size_t ViewIndex(TViewKind kind) { return static_cast<size_t>(kind); }

}  // namespace wb51
