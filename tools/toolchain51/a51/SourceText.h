#pragma once
// The assembler's input: the main source file with every $INCLUDE file
// read in after the line that names it, each line knowing its file, its
// line number there and the main-file line it belongs to.
#include <filesystem>
#include <string>
#include <vector>

#include "a51/AsmError.h"

namespace wb51::a51 {

struct TSourceFile {
  std::string Name;  // as written on the command line or in $INCLUDE(...)
  std::filesystem::path Path;
};

// A problem found while reading (an include file that cannot be found).
struct TReadProblem {
  TErrorCode Code;
  std::string Text;
};

struct TSourceLine {
  std::string Text;
  int File = 0;      // index into Files
  int Line = 0;      // 1-based line number in its file
  int Depth = 0;     // 0 for the main file, n for a file included n levels deep
  int MainLine = 0;  // the main-file line (for an included line: the $INCLUDE line)
  std::vector<TReadProblem> Problems;
};

struct TSourceText {
  std::vector<TSourceFile> Files;
  std::vector<TSourceLine> Lines;
};

// The lines of a file's bytes: LF, CR LF and CR end a line; a 1AH
// character ends the text.
std::vector<std::string> SplitSourceLines(const std::string& bytes);

// The $INCLUDE file names of a control line ("$INCLUDE(a.inc)", "$IC (a)"),
// empty for any other line.
std::vector<std::string> IncludeNames(const std::string& line);

// Reads the main file (found ignoring letter case where names are
// case-sensitive) and its includes, looked for beside the including file,
// in the current directory and then in includeDirs. False when the main
// file cannot be read.
bool ReadSourceText(const std::string& mainName, const std::vector<std::filesystem::path>& includeDirs,
                    TSourceText& text);

// The deepest include nesting followed.
constexpr int MaxIncludeDepth = 8;

}  // namespace wb51::a51
