#pragma once
// The load-information text: the whole debug-information tree as lines of
// text (file and module names, code ranges, every symbol, every source line
// with its address). Shown by the load-information dialog and printed by
// "wb51 info".
#include <string>
#include <vector>

#include "objcode/Omf.h"

namespace wb51 {

// "Attrib(%2X), Region(%.2X), Addr(%.4X), Type(%.2X)  " + name.
std::string SymbolInfoLine(const TDefSymbolInfo& symbol);

std::vector<std::string> LoadInfoLines(const TOmf& omf);

}  // namespace wb51
