#pragma once
// The view windows of the workbench, in the order the settings file keeps
// their saved bounds and open-at-exit flags.
#include <cstddef>
#include <cstdint>

namespace wb51 {

enum class TViewKind : uint8_t { Regist, Memory1, Memory2, Debug, Stack, Variable, CLMsg };

inline constexpr size_t ViewKindCount = 7;

constexpr size_t ViewIndex(TViewKind kind) { return static_cast<size_t>(kind); }

}  // namespace wb51
