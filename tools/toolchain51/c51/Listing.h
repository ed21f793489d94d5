#pragma once
// The compiler listing (<base>.LST): a title line naming "C51 COMPILER",
// the source with line numbers and block levels, each diagnostic right
// after the line it belongs to as
//   *** ERROR C20 IN LINE 12 OF MAIN.C: undefined identifier 'x'
// (the form the workbench reads back to find the line), the sizes of the
// module and a summary line. Lines end with CR LF.
#include <cstdint>
#include <string>
#include <vector>

#include "CDialect.h"

namespace wb51::c51 {

struct TModuleSizes {
  uint32_t Code = 0, Const = 0, Data = 0, IData = 0, XData = 0, Bits = 0;
};

struct TListing {
  std::string ModuleName;
  std::string SourceName;  // as given on the command line
  std::string Command;     // the controls as given
  std::string ObjectFile;  // empty when no object was written
  std::string SdccVersion;
  std::string SourceText;                // the main source, to be numbered
  std::vector<TDiagnostic> Diagnostics;  // Line is the main source's line; 0 for the whole module
  bool HasSizes = false;
  TModuleSizes Sizes;
};

// "*** ERROR C20 IN LINE 12 OF MAIN.C: text"
std::string DiagnosticLine(const TDiagnostic& d, const std::string& sourceName);

std::string FormatListing(const TListing& listing);

}  // namespace wb51::c51
