#pragma once
// The files of one compile: the main source and every header it includes
// from the user's folders and the C51INC folders, each translated from the
// C51 dialect into a scratch folder, where the #include lines name the
// translated copies. Names in #include are found ignoring letter case and
// with "\" read as "/" off Windows, so sources written on Windows build
// unchanged. SDCC's own headers are used as they are.
#include <map>
#include <string>
#include <vector>

#include "CDialect.h"

namespace wb51::c51 {

// A place in the main source that a diagnostic is reported at.
struct TSourcePlace {
  int MainLine = 0;    // line in the main source (the #include line for a header)
  std::string Header;  // the header's path as found, empty for the main source
  int HeaderLine = 0;  // line in Header
};

class TSourceSet {
 public:
  // includeDirs: folders searched for <...> (and after the including
  // file's folder and the current folder for "..."); systemDirs: SDCC's
  // folders, searched last, whose files are not translated.
  TSourceSet(std::string scratchDir, std::vector<std::string> includeDirs, std::vector<std::string> systemDirs);

  // Translates the main source and its headers into the scratch folder;
  // returns the translated main file's path, or "" when the source cannot
  // be read (a diagnostic says so).
  std::string Translate(const std::string& mainSource, const std::string& moduleFileName,
                        std::vector<TDiagnostic>& diags);

  // Where a line of a file SDCC names (a translated copy or the main
  // source) lies for the user. Unknown files count as the main source.
  TSourcePlace Place(const std::string& reportedFile, int line) const;
  // The same for a line of a user's file (the main source or a header).
  TSourcePlace PlaceOriginal(const std::string& original, int line) const;

  const TDialectTranslator& Dialect() const { return dialect_; }

 private:
  struct TFile {
    std::string Original;  // path of the user's file
    std::string Parent;    // scratch path of the file that first included it
    int ParentLine = 0;
  };
  std::string TranslateFile(const std::string& original, const std::string& scratchPath,
                            std::vector<TDiagnostic>& diags);
  std::string ResolveInclude(const std::string& name, bool angled, const std::string& fromOriginal,
                             const std::string& fromScratch, int line, std::vector<TDiagnostic>& diags);

  std::string scratch_;
  std::vector<std::string> includeDirs_, systemDirs_;
  TDialectTranslator dialect_;
  std::map<std::string, std::string> scratchOf_;  // user's path -> scratch path
  std::map<std::string, TFile> files_;            // scratch path -> file
  std::string main_;                              // scratch path of the main source
  int headerCount_ = 0;
  int depth_ = 0;
};

}  // namespace wb51::c51
