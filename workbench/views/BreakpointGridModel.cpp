/*
 * Turns breakpoint addresses into grid rows of hex address, module name and line number. Each
 * address is looked up in the object file's line tables.
 */
#include "views/BreakpointGridModel.h"

#include <cstdio>

#include "objcode/Omf.h"

namespace wb51 {

std::vector<TBreakpointRow> BreakpointRows(const TLongIntList& addresses, const TOmf& omf) {
  std::vector<TBreakpointRow> rows;
  if (addresses.Empty()) {
    rows.emplace_back();
    return rows;
  }
  for (int32_t address : addresses) {
    TBreakpointRow row;
    char text[16];
    // The address is written as at least four uppercase hex digits: 31 gives "001F".
    std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(address));
    row.Address = text;
    // Every module is asked, not only those whose code range holds it.
    const auto pos = omf.LineOfAddress(static_cast<uint16_t>(address), false);
    row.Module = pos ? pos->Module->Name : std::string();
    row.Line = std::to_string(pos ? pos->Line : 0);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace wb51
