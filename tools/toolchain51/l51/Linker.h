#pragma once
// The linker/locator: joins relocatable OMF-51 modules (all modules of the
// object files, the needed modules of the libraries), places their segments
// in the 8051's memory spaces, applies the fixups and produces the absolute
// OMF-51 file with one scope per module, the map text, and the located line
// addresses of the assembler modules (to fix their listings).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "omf51/ObjectModule.h"

namespace wb51::l51 {

struct TLinkOptions {
  uint32_t RamSize = 128;                                                 // internal RAM: 128 or 256 bytes
  uint32_t CodeStart = 0, XDataStart = 0, DataStart = 0, IDataStart = 0;  // lowest relocatable addresses
  bool Lines = true;
  bool Symbols = true;
  bool Publics = true;
  std::string OutputName;  // module name of the absolute file comes from it
  std::string Invocation;  // for the map
  std::vector<std::string> ControlWarnings;
};

struct TInputFile {
  std::string Name;  // as on the command line, or as requested
  bool Library = false;
  omf51::TObjectFile Content;
};

struct TLinkDiagnostic {
  bool Warning = false;
  int Code = 0;
  std::string Text;
};

// A located segment (or absolute range), for the map.
struct TPlacedSegment {
  omf51::TSpace Space = omf51::SpaceCode;
  uint32_t Base = 0;  // bit address for BIT segments
  uint32_t Size = 0;
  omf51::TRelType Rel = omf51::RelUnit;
  std::string Name;    // empty for an absolute range
  std::string Module;  // module of an absolute range
};

// The main-file line addresses of an assembler module whose listing names
// a relocatable place: line number -> located address.
struct TListingFix {
  std::string ListingName;
  std::map<int, uint16_t> Addresses;
};

struct TLinkResult {
  int Errors = 0;
  int Warnings = 0;
  std::vector<TLinkDiagnostic> Diagnostics;
  std::string Omf;  // the absolute file (empty with errors)
  std::string Map;
  std::vector<TListingFix> ListingFixes;
};

// Finds and reads a library that a module requests; nullopt when none.
using TLibraryFinder = std::function<std::optional<TInputFile>(const std::string& name)>;
// Whether a module's source (as its source-name record names it) exists
// from the current directory.
using TSourceChecker = std::function<bool(const std::string& name)>;

TLinkResult Link(std::vector<TInputFile> inputs, const TLinkOptions& options, const TLibraryFinder& findLibrary,
                 const TSourceChecker& sourceExists);

}  // namespace wb51::l51
