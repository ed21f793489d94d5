/*
 * Reads the main file and, depth first, every file named by a $INCLUDE or $IC control, and stores
 * all their lines in one list in TSourceText. The lines of an included file come straight after
 * the line that names it. Files are numbered in the order they are opened, the main file as 0.
 * Each line records its file, its own line number, its depth and the main-file line it belongs to.
 * A failed include is stored as a problem on the naming line instead of being thrown.
 */
#include "a51/SourceText.h"

#include "omf51/Controls.h"
#include "omf51/FileLookup.h"

namespace wb51::a51 {

namespace fs = std::filesystem;

std::vector<std::string> SplitSourceLines(const std::string& bytes) {
  std::vector<std::string> lines;
  // A Ctrl-Z character ends the text, and anything after it is ignored.
  size_t end = bytes.find('\x1A');
  if (end == std::string::npos) end = bytes.size();
  size_t start = 0, i = 0;
  while (i < end) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(bytes, start, i - start);
      // CR, LF and CRLF each end one line: "A\r\nB\n\nC" gives "A", "B", "" and "C". A final line
      // ending adds no empty line.
      i += (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < end) lines.emplace_back(bytes, start, end - start);
  return lines;
}

std::vector<std::string> IncludeNames(const std::string& line) {
  std::vector<std::string> names;
  // Only a line whose first character is '$' can hold controls, so a '$' after leading blanks is
  // not read as one.
  if (line.empty() || line[0] != '$') return names;
  std::string text = line.substr(1);
  if (size_t semi = text.find(';'); semi != std::string::npos) text.resize(semi);
  for (const omf51::TControl& c : omf51::ParseControls(text))
    if ((c.Name == "INCLUDE" || c.Name == "IC") && c.HasArg) names.push_back(c.Arg);
  return names;
}

namespace {

class TReader {
 public:
  TReader(const std::vector<fs::path>& dirs, TSourceText& text) : Dirs(dirs), Text(text) {}

  void Read(int file, const std::string& bytes, int depth, int mainLine) {
    int lineNo = 0;
    for (std::string& s : SplitSourceLines(bytes)) {
      ++lineNo;
      TSourceLine line;
      line.File = file;
      line.Line = lineNo;
      line.Depth = depth;
      // A line of an included file takes the main-file line that started the include chain, passed
      // down through every level of nesting.
      line.MainLine = depth == 0 ? lineNo : mainLine;
      std::vector<std::string> includes = IncludeNames(s);
      line.Text = std::move(s);
      const size_t index = Text.Lines.size();
      Text.Lines.push_back(std::move(line));
      // The includes are read after the line is pushed, so their lines follow it. The line is
      // reached by index because the nested Read calls push more lines, which can reallocate
      // Lines.
      for (const std::string& name : includes) Include(index, file, name, depth, Text.Lines[index].MainLine);
    }
  }

 private:
  void Include(size_t lineIndex, int from, const std::string& name, int depth, int mainLine) {
    if (depth + 1 > MaxIncludeDepth) {
      Text.Lines[lineIndex].Problems.push_back({errInclude, "INCLUDE FILES NESTED TOO DEEPLY: " + name});
      return;
    }
    // The search order is the including file's folder, then an empty path, then the include
    // directories in the order given.
    std::vector<fs::path> dirs{Text.Files[from].Path.parent_path(), fs::path()};
    dirs.insert(dirs.end(), Dirs.begin(), Dirs.end());
    std::optional<fs::path> path = omf51::FindFileIn(name, dirs);
    // A folder of another machine ("C:\LAB\REG52.INC"): the file name alone.
    const fs::path given = omf51::PathFromText(name);
    if (!path && given.has_parent_path()) path = omf51::FindFileIn(given.filename().string(), dirs);
    std::optional<std::string> bytes = path ? omf51::ReadFile(*path) : std::nullopt;
    if (!bytes) {
      Text.Lines[lineIndex].Problems.push_back({errInclude, "CANNOT OPEN INCLUDE FILE: " + name});
      return;
    }
    // The file is added before Read runs, so its index is size - 1.
    Text.Files.push_back({name, *path});
    Read(static_cast<int>(Text.Files.size() - 1), *bytes, depth + 1, mainLine);
  }

  const std::vector<fs::path>& Dirs;
  TSourceText& Text;
};

}  // namespace

// Expects text to start empty, because the main file is read as index 0. Returns false only when
// the main file cannot be found or read; failed includes do not affect the result.
bool ReadSourceText(const std::string& mainName, const std::vector<fs::path>& includeDirs, TSourceText& text) {
  std::optional<fs::path> path = omf51::FindFile(omf51::PathFromText(mainName));
  std::optional<std::string> bytes = path ? omf51::ReadFile(*path) : std::nullopt;
  if (!bytes) return false;
  text.Files.push_back({mainName, *path});
  TReader(includeDirs, text).Read(0, *bytes, 0, 0);
  return true;
}

}  // namespace wb51::a51
