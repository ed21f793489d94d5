#pragma once
// The loaded program as the module browser shows it: module names, the
// attributes of one module, and the whole tree of modules, functions,
// do-blocks and symbols one per line ("wb51 modules").
#include <string>
#include <vector>

#include "objcode/Omf.h"

namespace wb51 {

// The module's name, or "NO NAME" when it has none.
std::string ModuleListName(const TDefModuleInfo& module);

// The browser's three attribute lines: "Code Begin(%.4X),Code End(%.4X)",
// the source name, and "ASM", "C" or an empty line for the source kind.
std::vector<std::string> ModuleAttributeLines(const TDefModuleInfo& module);

// One symbol: "symbol NAME  SPACE ADDR  TYPE", the space and type by name
// ("region(%.2X)", "type(%.2X)" for codes without one), the address as
// "%.4X" (the bit address for bits, the value for constants).
std::string SymbolTreeLine(const TDefSymbolInfo& symbol);

// The tree, indented two blanks per level:
//   symbol ...                                    the program's global symbols
//   module NAME  code BEGIN-END  KIND SOURCE      each module ("no code" for an empty range)
//     symbol ...
//     function NAME  code BEGIN-END
//       symbol ...
//       block  code BEGIN-END
//         symbol ...
std::vector<std::string> ModuleTreeLines(const TOmf& omf);

}  // namespace wb51
