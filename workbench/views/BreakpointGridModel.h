#pragma once
// The rows of the breakpoint browser's grid, kept free of Qt: for each
// breakpoint address, the module and source line that start there (the
// first module in order whose line table holds the address) and the
// address itself.
#include <string>
#include <vector>

#include "common/LongIntList.h"

namespace wb51 {

class TOmf;

struct TBreakpointRow {
  std::string Module;   // the module's name as the object file holds it; empty when no line starts there
  std::string Address;  // "%.4X"
  std::string Line;     // "%d"; "0" when no line starts there
  bool operator==(const TBreakpointRow&) const = default;
};

// One row per entry; with no entry one empty row (the grid keeps a row
// under its header).
std::vector<TBreakpointRow> BreakpointRows(const TLongIntList& addresses, const TOmf& omf);

}  // namespace wb51
