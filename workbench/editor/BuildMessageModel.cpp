/*
 * Sorts the build's lines into kinds by their substrings and prefixes, turns a line into the file
 * and line a double click opens, and totals errors and warnings for the caption. ClassifyMessage
 * is the one decision point: TMessageCounter::Add sends each kind to one of three tallies (Direct,
 * Diagnostics, Problems), and Counts merges them. MessageTarget reads only the positions of " :",
 * "(LINE" and "),", and MessageDisplayText turns the raw bytes into UTF-8 for display, apart from
 * the counting.
 */
#include "editor/BuildMessageModel.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/ControlChars.h"
#include "common/GbkText.h"
#include "toolchain/OutputParser.h"

namespace wb51 {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

constexpr std::string_view SummaryPrefix = "COMPILE COMPLETED";

// The count written before word ("  2 WARNING"): the digits that end, after
// blanks, right before the first occurrence of word; nullopt when none.
std::optional<int> CountBefore(std::string_view line, std::string_view word) {
  // Only the first occurrence of word is used. For "  2 WARNING", end walks back over the blanks
  // to just after '2', start walks back over '2', and "2" gives 2.
  size_t at = line.find(word);
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = at;
  while (end > 0 && line[end - 1] == ' ') --end;
  size_t start = end;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
  // No digits right before the word gives nullopt, and the callers then use their own default.
  if (start == end) return std::nullopt;
  return ParseLineNumber(line.substr(start, end - start));
}

}  // namespace

// The diagnostic markers are checked before any prefix, so a line holding one is a diagnostic
// whatever it starts with. An empty line or one of only blanks and tabs is Plain; any other
// unrecognised text is a Problem.
TMessageKind ClassifyMessage(std::string_view line) {
  if (Contains(line, buildtext::ErrorKind)) return TMessageKind::Error;
  if (Contains(line, buildtext::WarningKind)) return TMessageKind::Warning;
  if (StartsWith(line, SummaryPrefix)) return TMessageKind::Summary;
  if (StartsWith(line, buildtext::LinkComplete))
    return LinkResultIsClean(line) ? TMessageKind::LinkerClean : TMessageKind::LinkerFailed;
  if (StartsWith(line, buildtext::MapWithoutResult)) return TMessageKind::LinkerFailed;
  if (line.find_first_not_of(" \t") == std::string_view::npos) return TMessageKind::Plain;
  return TMessageKind::Problem;
}

// Accepts leading blanks and one sign, then digits only, so " 12" gives 12 while "12 " and "1a"
// give nullopt. Checking INT_MAX after each digit stops before long long can overflow;
// "-2147483648" is also rejected because its magnitude exceeds INT_MAX.
std::optional<int> ParseLineNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Empty text, only blanks, or a lone sign.
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

std::string LineNumberError(std::string_view text) {
  return "'" + MakeControlCharsVisible(text) + "' 不是有效的整数值";
}

TMessageTarget MessageTarget(std::string_view line) {
  TMessageTarget target;
  const size_t colon = line.find(" :");
  // Without " :" there is no file; the line leads to the map only when it holds the linker's
  // completion text.
  if (colon == std::string_view::npos) {
    target.IsLinkerLine = Contains(line, buildtext::LinkComplete);
    return target;
  }
  target.File.assign(line.substr(0, colon));
  const size_t open = line.find("(LINE");
  const size_t close = line.find("),");
  // A file part without a line part leaves Line empty and sets no error.
  if (open == std::string_view::npos || close == std::string_view::npos) return target;
  // A ")," before "(LINE" leaves nothing between them: no number.
  const size_t from = open + 5;
  const std::string_view text = close > from ? line.substr(from, close - from) : std::string_view();
  if (std::optional<int> n = ParseLineNumber(text))
    target.Line = *n;
  else
    target.LineError = LineNumberError(text);
  return target;
}

// Every line counts here, blank ones included, so Empty() is true only before the first Add.
void TMessageCounter::Add(std::string_view line) {
  ++Lines;
  switch (ClassifyMessage(line)) {
    case TMessageKind::Error:
      ++Diagnostics.Errors;
      break;
    case TMessageKind::Warning:
      ++Diagnostics.Warnings;
      break;
    case TMessageKind::Summary:
      Summary = true;
      Direct.Errors += CountBefore(line, "ERROR").value_or(0);
      Direct.Warnings += CountBefore(line, "WARNING").value_or(0);
      break;
    case TMessageKind::LinkerClean:
      Direct.Warnings += CountBefore(line, "WARNING").value_or(0);
      break;
    case TMessageKind::LinkerFailed:
      // "... 1 ERROR", "...  3 ERROR(S)", or a map without a result line.
      Direct.Errors += std::max(CountBefore(line, "ERROR").value_or(1), 1);
      Direct.Warnings += CountBefore(line, "WARNING").value_or(0);
      break;
    case TMessageKind::Problem:
      ++Problems;
      break;
    case TMessageKind::Plain:
      break;
  }
}

TMessageCounts TMessageCounter::Counts() const {
  // The summary already counts the diagnostics (and the missing listings).
  TMessageCounts counts = Direct;
  // Without a summary, the diagnostic lines are added to the linker's counts: 2 error lines plus a
  // linker line with "1 ERROR" give 3 errors. With a summary they are dropped.
  if (!Summary) counts = {Direct.Errors + Diagnostics.Errors, Direct.Warnings + Diagnostics.Warnings};
  // Problem lines only stand in when no error was counted: 0 errors and 2 problem lines give 2,
  // while 1 error and 2 problem lines give 1.
  if (counts.Errors == 0) counts.Errors = Problems;
  return counts;
}

TMessageCounts CountMessages(const std::vector<std::string>& lines) {
  TMessageCounter counter;
  for (const std::string& line : lines) counter.Add(line);
  return counter.Counts();
}

std::string CaptionWithCounts(const std::string& caption, const TMessageCounts& counts) {
  // The fixed text plus two ints of at most 11 characters each fit well inside 96 bytes.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "（%d 个错误，%d 个警告）", counts.Errors, counts.Warnings);
  return caption + buffer;
}

std::string MessageCaption(const std::string& caption, const std::vector<std::string>& lines) {
  // No lines means no counts at all, not even zero ones.
  if (lines.empty()) return caption;
  return CaptionWithCounts(caption, CountMessages(lines));
}

std::string MessageDisplayText(std::string_view line) {
  std::string text;
  if (IsValidUtf8(line)) {
    text.assign(line);
  } else {
    // The source path before " :" is the build's own (UTF-8); the text
    // after it was copied from a listing, which the Windows tools write in
    // GBK. Telling the two apart byte by byte would not do: GBK pairs can
    // look like UTF-8 characters.
    const size_t colon = line.find(" :");
    // The path is kept only when it is valid UTF-8 itself; otherwise path is empty and the whole
    // line goes through the GBK conversion.
    const std::string_view path =
        colon != std::string_view::npos && IsValidUtf8(line.substr(0, colon)) ? line.substr(0, colon) : "";
    const std::string_view rest = line.substr(path.size());
    text.assign(path);
    text += IsValidUtf8(rest) ? std::string(rest) : GbkToUtf8(rest);
  }
  // Tabs become single blanks first, so MakeControlCharsVisible never receives them.
  for (char& c : text)
    if (c == '\t') c = ' ';
  return MakeControlCharsVisible(text);
}

}  // namespace wb51
