/*
 * Turns the listing and map files the tools leave behind into message lines and error and warning
 * counts. ParseOutputs resets the counts and BuildOK, prepares the message window and parses each
 * source's listing. It then adds the summary and reads the map only when no error was counted.
 * ParseListing picks the assembler or compiler form from the listing's first line, and both
 * per-line parsers skip that header line. Only a clean linker result line in the map sets BuildOK.
 */
#include "toolchain/OutputParser.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "common/FileBytes.h"
#include "common/GbkText.h"
#include "common/Host.h"
#include "common/PathNames.h"

namespace wb51 {

namespace {

// 1-based position of sub in s, 0 when it is not there.
size_t Pos(std::string_view sub, std::string_view s) {
  size_t at = s.find(sub);
  // Adding 1 puts a match at the very start at 1, which leaves 0 free to mean absent.
  return at == std::string_view::npos ? 0 : at + 1;
}

// count characters of s from the 1-based index; an index below 1 counts as
// 1, a count of zero or less or an index past the end gives an empty text.
std::string Copy(const std::string& s, long long index, long long count) {
  if (count <= 0) return {};
  if (index < 1) index = 1;
  if (index > static_cast<long long>(s.size())) return {};
  // substr clips a count that runs past the end, so LLONG_MAX means "to the end".
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The message text of a listing line: everything after its first ": ".
std::string MessageText(const std::string& line) {
  // For "*** ERROR 1: bad", Pos gives 12, so the copy starts at 14 and yields "bad". Without any
  // ": ", Pos gives 0 and only the first character is dropped.
  return FileTextToUtf8(Copy(line, static_cast<long long>(Pos(": ", line)) + 2, LLONG_MAX));
}

// Kind of a diagnostic listing line; false when the line is none.
bool DiagnosticKind(const std::string& line, bool* isError) {
  if (StartsWith(line, "*** ERROR")) {
    *isError = true;
    return true;
  }
  if (StartsWith(line, "*** WARNING")) {
    *isError = false;
    return true;
  }
  return false;
}

// Columns 20..24 (1-based) hold a source line number: blanks or digits,
// the last one a digit.
bool HasLineNumberField(const std::string& line) {
  // The loop reads up to index 23, so a line must hold at least 24 characters.
  // ParseAssemblerListing skips any line under 25.
  for (size_t i = 19; i < 23; ++i)
    if (line[i] != ' ' && !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  return std::isdigit(static_cast<unsigned char>(line[23])) != 0;
}

}  // namespace

std::vector<std::string> SplitToolOutputLines(std::string_view bytes) {
  // Everything from the first 1AH on is dropped.
  size_t eof = bytes.find('\x1A');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  // A single CR anywhere makes CR the line end for the whole file.
  const char end = bytes.find('\r') == std::string_view::npos ? '\n' : '\r';
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t stop = bytes.find(end, start);
    if (stop == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, stop - start));
    start = stop + 1;
    // CR LF counts as one end. A final line end adds no empty line because the loop stops at the
    // end of the bytes.
    if (end == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::string SummaryLine(int warnings, int errors) {
  char buffer[96];
  // For 2 warnings and 0 errors this gives "COMPILE COMPLETED,   2 WARNING(S),   0 ERROR(S)". The
  // buffer has room for any two int values.
  std::snprintf(buffer, sizeof buffer, "COMPILE COMPLETED, %3d WARNING(S), %3d ERROR(S)", warnings, errors);
  return buffer;
}

bool LinkResultIsClean(std::string_view line) {
  // "0 WARNING(S), 0 ERROR(S)" is clean because a blank precedes that "0". "10 ERROR(S)" is not,
  // because the "1" before it is a digit. Searching again from at + 1 checks each later
  // occurrence.
  for (size_t at = line.find("0 ERROR"); at != std::string_view::npos; at = line.find("0 ERROR", at + 1))
    if (at == 0 || !std::isdigit(static_cast<unsigned char>(line[at - 1]))) return true;
  return false;
}

std::string TOutputParser::AssemblerDiagnostic(const std::string& source, const std::string& line, int n,
                                               bool* isError) {
  if (!DiagnosticKind(line, isError)) return {};
  return source + (*isError ? buildtext::ErrorKind : buildtext::WarningKind) + "(LINE " + std::to_string(n) + "), " +
         MessageText(line);
}

std::string TOutputParser::CompilerDiagnostic(const std::string& source, const std::string& line, bool* isError) {
  if (!DiagnosticKind(line, isError)) return {};
  const auto a = static_cast<long long>(Pos("IN LINE", line));
  const auto b = static_cast<long long>(Pos("OF", line));
  return source + (*isError ? buildtext::ErrorKind : buildtext::WarningKind) + "(LINE" +
         FileTextToUtf8(Copy(line, a + 7, b - a - 8)) + "), " + MessageText(line);
}

void TOutputParser::ParseAssemblerListing(const std::string& source, const std::vector<std::string>& lines) {
  int n = 0;
  // Index 0 is the header line that told the listing form apart.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& x = lines[i];
    if (x.size() < 25) continue;
    // Lines from an included file carry "=" in column 17 and do not count.
    if (HasLineNumberField(x) && x[16] != '=') ++n;
    // A line feed that SplitToolOutputLines left inside a line counts as one more source line.
    if (x.find('\n') != std::string::npos) ++n;
    bool isError = false;
    std::string diagnostic = AssemblerDiagnostic(source, x, n, &isError);
    if (diagnostic.empty()) continue;
    Count(isError);
    Messages.AddLine(diagnostic);
  }
}

void TOutputParser::ParseCompilerListing(const std::string& source, const std::vector<std::string>& lines) {
  for (size_t i = 1; i < lines.size(); ++i) {
    bool isError = false;
    std::string diagnostic = CompilerDiagnostic(source, lines[i], &isError);
    if (diagnostic.empty()) continue;
    Count(isError);
    Messages.AddLine(diagnostic);
  }
}

void TOutputParser::ParseListing(const std::string& source, const std::string& listing) {
  TFileText file = ReadTextFile(listing);
  if (file.TooLarge) {
    // Refused unread; counts as an error so the build is not taken for good.
    Messages.AddLine(file.Error);
    ++Errors;
    return;
  }
  // An unreadable listing is reported by the host, not in the list. It still counts as an error,
  // so the map is skipped.
  if (!file.Bytes) {
    Host.ShowMessage(buildtext::MissingListing);
    ++Errors;
    return;
  }
  std::vector<std::string> lines = SplitToolOutputLines(*file.Bytes);
  if (lines.empty()) return;
  // An empty listing, or a header that names neither tool, adds nothing and counts nothing.
  if (lines[0].find("A51 MACRO ASSEMBLER") != std::string::npos)
    ParseAssemblerListing(source, lines);
  else if (lines[0].find("C51 COMPILER") != std::string::npos)
    ParseCompilerListing(source, lines);
}

void TOutputParser::ParseMap(const std::string& target) {
  const std::string map = ResolveExtensionCase(ChangeExt(target, ".M51"));
  TFileText file = ReadTextFile(map);
  // Unlike a listing, an unreadable or oversized map counts no error, and BuildOK stays false.
  if (file.TooLarge) {
    Messages.AddLine(file.Error);
    return;
  }
  if (!file.Bytes) {
    // This line reads like a result with one error, and LinkResultIsClean is never asked about it.
    Messages.AddLine(buildtext::MissingMapLine);
    return;
  }
  const std::string_view complete = buildtext::LinkComplete;
  for (const std::string& line : SplitToolOutputLines(*file.Bytes)) {
    // Only the first result line is used. The loop returns after it whether or not the result is
    // clean.
    if (!StartsWith(line, complete)) continue;
    Messages.AddLine(FileTextToUtf8(line));
    if (LinkResultIsClean(line)) BuildOK = true;
    return;
  }
  Messages.AddLine(buildtext::MapWithoutResult + map);
}

void TOutputParser::ParseOutputs(const std::string& target, const std::vector<std::string>& sources,
                                 const std::vector<std::string>& listings) {
  // Resetting the counts lets one parser serve several builds.
  Warnings = 0;
  Errors = 0;
  BuildOK = false;
  Messages.ShowWindow();
  Messages.Clear();
  Messages.SetCaption(target + buildtext::ResultsCaption);
  for (size_t i = 0; i < sources.size(); ++i)
    ParseListing(sources[i], i < listings.size() ? listings[i] : ChangeExt(sources[i], ".LST"));
  Messages.AddLine(SummaryLine(Warnings, Errors));
  // Any error, even one from a missing listing, keeps the map unread and BuildOK false.
  if (Errors != 0) return;
  Messages.AddLine("");
  ParseMap(target);
}

}  // namespace wb51
