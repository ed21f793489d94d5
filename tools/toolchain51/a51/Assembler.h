#pragma once
// The two-pass assembler for the classic ASM-51 dialect. The first pass
// defines the symbols and sizes every line; the second evaluates the
// operands, encodes the instructions and collects the code, fixups,
// symbols and line numbers of the relocatable object module, and the
// diagnostics of every line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "a51/SourceText.h"
#include "omf51/ObjectModule.h"

namespace wb51::a51 {

struct TAsmOptions {
  std::string ListingName;                  // written into the object's source-name record; empty: none
  bool Debug = true;                        // local symbols and line numbers into the object
  bool Symbols = true;                      // symbol table in the listing
  bool Xref = false;                        // cross reference in the symbol table
  uint8_t RegisterMask = 0;                 // banks named by the RB option
  std::string Invocation;                   // the command line, for the listing header
  std::string ObjectName;                   // for the listing header; empty: none written
  std::vector<std::string> OptionWarnings;  // texts of ignored options
};

struct TDiagnostic {
  bool Warning = false;
  int Code = 0;
  std::string Text;
  int File = 0;  // where it was found
  int Line = 0;
};

// What one source line produced, for the listing.
struct TLineResult {
  bool HasAddress = false;
  uint16_t Address = 0;
  std::string Bytes;  // object bytes as assembled (relocatable parts unpatched)
  bool HasValue = false;
  uint16_t Value = 0;  // value of EQU, SET, DATA, ... definitions
  bool Listed = true;  // false for included lines under $NOLIST
  std::vector<TDiagnostic> Diagnostics;
};

struct TAsmResult {
  int Errors = 0;
  int Warnings = 0;
  std::vector<TLineResult> Lines;              // one per source line
  std::vector<TDiagnostic> EndDiagnostics;     // found after the last line
  std::optional<omf51::TObjectModule> Object;  // set when there are no errors
  std::string ModuleName;
  std::string Listing;  // the whole listing (CR LF line ends)
};

// Assembles the text; moduleName is the default module name (NAME changes it).
TAsmResult Assemble(const TSourceText& text, const std::string& moduleName, const TAsmOptions& options);

}  // namespace wb51::a51
