// Loading the source text of each module after the record walk: C sources
// as plain text lines, assembler modules from their listing file (which
// also gives their line table), then collapsing of duplicate line addresses.
#include <algorithm>
#include <system_error>

#include "common/FileBytes.h"
#include "common/GbkText.h"
#include "common/HexText.h"
#include "objcode/Omf.h"

namespace wb51 {

namespace omf {

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  const size_t n = text.size();
  while (i < n) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

namespace {

bool IsListingHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Five characters, each but the last a blank or a digit, the last a digit.
bool IsLineNumberField(std::string_view s, size_t pos) {
  for (size_t k = 0; k < 5; ++k) {
    char c = s[pos + k];
    bool digit = c >= '0' && c <= '9';
    if (k == 4 ? !digit : !(digit || c == ' ')) return false;
  }
  return true;
}

// One text line of a listing, which may still hold line feeds: each piece
// after a line feed is read as a listing line of its own, until one is not.
// The pieces are views into the file's buffer, so a listing of many line
// feeds costs no more memory than its lines.
void ParseListingLine(std::string_view s, std::vector<std::string>& sourceLines, TLongIntList& lines) {
  for (;;) {
    // Positions in the comments are 1-based; indexes are 0-based.
    if (s.size() < 28) return;
    if (!IsLineNumberField(s, 19)) return;  // positions 20-24
    const size_t lf = s.find('\n');
    if (s[16] != '=') {  // position 17
      std::string_view text = s.size() > 29 ? s.substr(29) : std::string_view();
      if (lf != std::string_view::npos) text = lf > 29 ? s.substr(29, lf - 29) : std::string_view();
      sourceLines.emplace_back(text);
      bool hasAddress = std::all_of(s.begin(), s.begin() + 4, IsListingHexDigit) && IsListingHexDigit(s[5]) &&
                        IsListingHexDigit(s[6]);
      lines.Add(hasAddress ? static_cast<int32_t>(HexToInt(s.substr(0, 4))) : -1);
    }
    if (lf == std::string_view::npos) return;
    s.remove_prefix(lf + 1);
  }
}

}  // namespace

void ParseListing(std::string_view text, std::vector<std::string>& sourceLines, TLongIntList& lines) {
  // A listing line ends at a carriage return (CR LF is one line end); a line
  // feed alone stays inside the line; 1AH ends the file. A listing without
  // any carriage return (written by a tool on Linux) ends its lines at line
  // feeds instead.
  if (const size_t eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  const char lineEnd = text.find('\r') == std::string_view::npos ? '\n' : '\r';
  while (!text.empty()) {
    const size_t end = text.find(lineEnd);
    ParseListingLine(text.substr(0, end), sourceLines, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    if (lineEnd == '\r' && !text.empty() && text.front() == '\n') text.remove_prefix(1);
  }
}

void CollapseDuplicateLines(TLongIntList& lines) {
  // Walking backwards, 'next' is the address of the next line that has
  // code; the original forward rule compares every line with that value.
  int32_t next = -1;
  for (int i = lines.Count() - 1; i >= 0; --i) {
    int32_t a = lines[i];
    if (a == -1) continue;
    if (a == next)
      lines.Set(i, -1);
    else
      next = a;
  }
}

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A file in dir whose name matches name ignoring ASCII case (DOS tool
// chains write names in upper case).
std::optional<fs::path> FindIgnoringCase(const fs::path& dir, const std::string& name) {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  std::string wanted = lower(name);
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    if (lower(entry.path().filename().string()) == wanted && IsFile(entry.path())) return entry.path();
  }
  return std::nullopt;
}

// The file a module's source name refers to. The name is tried as given
// (relative names against the current directory, as the tool chain wrote
// them), then beside the object file. Off Windows, back slashes are
// directory separators and the file name's case may differ.
std::optional<fs::path> LocateSource(const std::string& name8, const std::string& objectDir) {
  std::string name = name8;
#ifndef _WIN32
  std::replace(name.begin(), name.end(), '\\', '/');
  // A drive-letter path from a DOS tool chain: only its file name can be used.
  if (name.size() >= 2 && name[1] == ':') name = fs::path(name.substr(2)).filename().string();
#endif
  fs::path given = PathFromUtf8(name);
  std::vector<fs::path> candidates{given};
  fs::path dir = PathFromUtf8(objectDir);
  if (given.is_relative()) candidates.push_back(dir / given);
  candidates.push_back(dir / given.filename());
  for (const fs::path& c : candidates)
    if (IsFile(c)) return c;
#ifndef _WIN32
  for (const fs::path& c : candidates)
    if (auto found = FindIgnoringCase(c.parent_path(), c.filename().string())) return found;
#endif
  return std::nullopt;
}

// Reads the file a module's source name (bytes from the object file, GBK as
// the Windows tool chain writes them) refers to. The name is decoded as GBK
// to find the file and to name it in a message; a name that is UTF-8 (tools
// on Linux write the names they were given) is also tried as it is.
std::string ReadSource(const std::string& sourceName, const std::string& objectDir) {
  // The GBK reading first; then the bytes as they are when they are UTF-8.
  std::vector<std::string> names;
  if (std::optional<std::string> gbk = GbkToUtf8Strict(sourceName)) names.push_back(std::move(*gbk));
  if (IsValidUtf8(sourceName) && (names.empty() || names.front() != sourceName)) names.push_back(sourceName);
  if (names.empty()) names.push_back(GbkToUtf8(sourceName));
  for (const std::string& name : names) {
    const std::optional<fs::path> path = LocateSource(name, objectDir);
    if (!path) continue;
    TFileText text = ReadTextFile(PathToUtf8(*path));
    if (text.TooLarge) throw TFileError(text.Error, name);
    if (!text.Bytes) break;
    return std::move(*text.Bytes);
  }
  throw TFileError("不能打开文件：" + names.front(), names.front());
}

}  // namespace
}  // namespace omf

void TOmf::LoadSources(const std::string& objectDir) {
  for (const auto& module : Modules) {
    switch (module->SourceType) {
      case stC:
        module->SourceLines = omf::SplitTextLines(omf::ReadSource(module->SourceName, objectDir));
        break;
      case stASM: {
        std::string text = omf::ReadSource(module->SourceName, objectDir);
        module->Lines.Clear();
        module->SourceLines.clear();
        omf::ParseListing(text, module->SourceLines, module->Lines);
        break;
      }
      default:
        break;
    }
  }
  for (const auto& module : Modules) omf::CollapseDuplicateLines(module->Lines);
}

}  // namespace wb51
