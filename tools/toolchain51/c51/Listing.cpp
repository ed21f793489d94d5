/*
 * Builds the text of the compiler listing. NumberLines splits the source into lines and tracks the
 * brace depth, ignoring braces in comments, strings and character constants. FormatListing writes
 * the header, module-wide diagnostics, each numbered line followed by its diagnostics, diagnostics
 * past the last line, the optional sizes and the summary. DiagnosticLine gives the one-line form
 * of a message.
 */
#include "Listing.h"

#include <cstdio>
#include <ctime>

namespace wb51::c51 {

namespace {

// The source's lines (CR, LF and CR LF end a line) with the brace depth at
// the start of each, outside comments, strings and character constants.
struct TNumberedLine {
  std::string Text;
  int Level = 0;
};

// A line's level is the depth before its own braces: "void f(void) {" is at level 0 and the line
// after it at 1. The block-comment state carries across lines, but the quote state starts over on
// each line.
std::vector<TNumberedLine> NumberLines(const std::string& text) {
  std::vector<TNumberedLine> lines;
  int level = 0;
  bool inBlockComment = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    lines.push_back({line, level});
    char quote = 0;
    for (size_t k = 0; k < line.size(); ++k) {
      char c = line[k];
      if (inBlockComment) {
        if (c == '*' && k + 1 < line.size() && line[k + 1] == '/') {
          inBlockComment = false;
          ++k;
        }
      } else if (quote) {
        // A backslash skips the next character, so \" or \' does not end the constant.
        if (c == '\\')
          ++k;
        else if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '/' && k + 1 < line.size() && line[k + 1] == '*') {
        inBlockComment = true;
        ++k;
      } else if (c == '/' && k + 1 < line.size() && line[k + 1] == '/') {
        // A // comment ends the scan of this line.
        break;
      } else if (c == '{') {
        ++level;
      } else if (c == '}' && level > 0) {
        --level;
      }
    }
    i = end;
    // CR LF is one line end, a lone CR or LF is another: "a\r\nb\n" gives "a" and "b", with no
    // empty line after the final end.
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  }
  return lines;
}

void AppendLine(std::string& out, const std::string& line) {
  out += line;
  out += "\r\n";
}

}  // namespace

// d.File is not used: every message names sourceName.
std::string DiagnosticLine(const TDiagnostic& d, const std::string& sourceName) {
  std::string text = d.Text;
  // The workbench reads the text after the first ": ", and the line number
  // between "IN LINE" and the first "OF": neither may come earlier.
  return std::string(d.Error ? "*** ERROR C" : "*** WARNING C") + std::to_string(d.Number) + " IN LINE " +
         std::to_string(d.Line) + " OF " + sourceName + ": " + text;
}

std::string FormatListing(const TListing& l) {
  std::string out;
  char date[32] = "";
  std::time_t now = std::time(nullptr);
  // The date stays empty if localtime fails.
  if (const std::tm* tm = std::localtime(&now)) std::strftime(date, sizeof date, "%m/%d/%Y %H:%M:%S", tm);
  AppendLine(out, "C51 COMPILER V1.0 (SDCC " + l.SdccVersion + ")   " + l.ModuleName + "   " + date);
  AppendLine(out, "");
  AppendLine(
      out, l.ObjectFile.empty() ? "NO OBJECT MODULE REQUESTED OR WRITTEN" : "OBJECT MODULE PLACED IN " + l.ObjectFile);
  AppendLine(out, "COMPILER INVOKED BY: C51 " + l.SourceName + (l.Command.empty() ? "" : " " + l.Command));
  AppendLine(out, "");
  int errors = 0, warnings = 0;
  // The totals count every diagnostic, whatever its line.
  for (const TDiagnostic& d : l.Diagnostics) (d.Error ? errors : warnings)++;
  // Diagnostics of the whole module come first.
  for (const TDiagnostic& d : l.Diagnostics)
    if (d.Line <= 0) AppendLine(out, DiagnosticLine(d, l.SourceName));
  AppendLine(out, "line level    source");
  AppendLine(out, "");
  std::vector<TNumberedLine> lines = NumberLines(l.SourceText);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    char head[32];
    if (lines[i].Level > 0)
      std::snprintf(head, sizeof head, "%4d  %3d     ", number, lines[i].Level);
    else
      std::snprintf(head, sizeof head, "%4d          ", number);
    AppendLine(out, head + lines[i].Text);
    for (const TDiagnostic& d : l.Diagnostics)
      if (d.Line == number) AppendLine(out, DiagnosticLine(d, l.SourceName));
  }
  // Diagnostics past the last line (an error at the end of the file).
  for (const TDiagnostic& d : l.Diagnostics)
    if (d.Line > static_cast<int>(lines.size())) AppendLine(out, DiagnosticLine(d, l.SourceName));
  AppendLine(out, "");
  // Sizes are written only when the caller set HasSizes.
  if (l.HasSizes) {
    char buf[96];
    AppendLine(out, "MODULE INFORMATION:");
    auto row = [&](const char* what, uint32_t value) {
      std::snprintf(buf, sizeof buf, "   %-20s =  %6u BYTES", what, static_cast<unsigned>(value));
      AppendLine(out, buf);
    };
    row("CODE SIZE", l.Sizes.Code);
    row("CONSTANT SIZE", l.Sizes.Const);
    row("XDATA SIZE", l.Sizes.XData);
    row("DATA SIZE", l.Sizes.Data);
    row("IDATA SIZE", l.Sizes.IData);
    // The bit size is a count of bits, not bytes.
    std::snprintf(buf, sizeof buf, "   %-20s =  %6u BITS", "BIT SIZE", static_cast<unsigned>(l.Sizes.Bits));
    AppendLine(out, buf);
    AppendLine(out, "END OF MODULE INFORMATION.");
    AppendLine(out, "");
  }
  char summary[96];
  std::snprintf(summary, sizeof summary, "C51 COMPILATION COMPLETE.  %d WARNING(S),  %d ERROR(S)", warnings, errors);
  AppendLine(out, summary);
  return out;
}

}  // namespace wb51::c51
