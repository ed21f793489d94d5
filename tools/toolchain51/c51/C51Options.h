#pragma once
// The command line of C51 as the build's batch file writes it:
//   C51 MAIN.C DB OE RB(0) OT(5) SM PR(MAIN.LST) OJ(MAIN.o)
// Controls are matched without regard to case, in short and long forms.
#include <string>
#include <vector>

namespace wb51::c51 {

enum class TMemoryModel { Small, Compact, Large };

struct TC51Options {
  std::string Source;    // the source file as given
  bool Debug = false;    // DB: symbols, scopes and line numbers into the object
  int RegisterBank = 0;  // RB(n)
  int Optimize = 8;      // OT(n)
  TMemoryModel Model = TMemoryModel::Small;
  std::string ListingFile;               // PR(file); empty: <base>.LST
  bool NoListing = false;                // NOPR
  std::string ObjectFile;                // OJ(file); empty: <base>.o
  bool NoObject = false;                 // NOOJ
  std::vector<std::string> Defines;      // DF(A,B=1)
  std::vector<std::string> IncludeDirs;  // INCDIR(dir;dir)
  bool KeepScratch = false;              // --keep: leave the scratch folder for inspection
  std::string CommandText;               // the controls as written, for the listing
  std::vector<std::string> Ignored;      // controls that were not understood
};

// Parses argv[1..]; false with error set when there is no source file or
// a control's argument is malformed.
bool ParseC51Options(int argc, char** argv, TC51Options& options, std::string& error);

}  // namespace wb51::c51
