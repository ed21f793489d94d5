#pragma once
// The object A51 made of a translated C module, rewritten as the C module:
// translator id C51 (its data least significant byte first), the C source
// named in the source-name record, the C line numbers, one procedure scope
// per function around exactly its code, and the C variables as typed
// symbols in the module and function scopes. A51's own debug symbols and
// line numbers (of the generated text) are dropped; the code, fixups,
// segments, publics and externals stay as A51 made them.
#include <string>
#include <vector>

#include "AsmTranslator.h"
#include "Listing.h"
#include "omf51/ObjectModule.h"

namespace wb51::c51 {

// The library every C module asks the linker to search.
inline constexpr const char* RuntimeLibrary = "C51S.LIB";

struct TCModuleInput {
  const TAsmOutput* Asm = nullptr;
  const cdb::TModule* Debug = nullptr;  // SDCC's records of the module; null: no typed symbols
  std::string SourceName;               // the C source as given; empty: no source-name record
  int RegisterBank = 0;                 // the bank of functions without "using"
  bool WithDebug = true;                // DB: symbols and line numbers
  bool WithLines = true;                // line numbers (not for library modules, whose source is not at hand)
};

omf51::TObjectModule MakeCModule(omf51::TObjectModule object, const TCModuleInput& in);

// The sizes the listing reports, from the module's segments.
TModuleSizes ModuleSizes(const omf51::TObjectModule& module);

}  // namespace wb51::c51
