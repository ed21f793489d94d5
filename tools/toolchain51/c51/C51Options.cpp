/*
 * Turns C51's command line into a TC51Options. argv[1] is the source, and the remaining arguments
 * are joined into CommandText, which omf51::ParseControls splits into controls; each control's
 * name then selects a field to set. Numeric arguments go through ParseNumber, and list arguments
 * through SplitList or omf51::SplitSearchPath. Controls accepted without effect are skipped, and
 * unrecognised ones are collected in Ignored rather than rejected.
 */
#include "C51Options.h"

#include <cctype>

#include "omf51/Controls.h"
#include "omf51/FileLookup.h"

namespace wb51::c51 {

namespace {

// Accepts only one to three decimal digits inside [low, high]; anything after a comma is dropped
// first, so OT(8,SPEED) yields 8. The three-digit limit also keeps std::stoi from overflowing.
// value is written only on success, so a failed parse leaves the previous setting in place.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
  std::string s = omf51::Trim(text);
  size_t comma = s.find(',');
  if (comma != std::string::npos) s = omf51::Trim(s.substr(0, comma));  // OT(8,SPEED)
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  int v = std::stoi(s);
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Cuts at any character of separators, trims each piece and drops empty ones; the loop runs to i
// == size so the final piece is flushed. Example: "A, ,B=1" split on "," gives A and B=1.
std::vector<std::string> SplitList(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && std::string(separators).find(text[i]) == std::string::npos) continue;
    std::string item = omf51::Trim(text.substr(start, i - start));
    if (!item.empty()) out.push_back(item);
    start = i + 1;
  }
  return out;
}

}  // namespace

bool ParseC51Options(int argc, char** argv, TC51Options& options, std::string& error) {
  int first = 1;
  // Only the source file is mandatory; a bare "C51" fails here with the usage text.
  if (first >= argc) {
    error = "usage: C51 source.c [controls]";
    return false;
  }
  options.Source = argv[first];
  // Controls are parsed from the joined text rather than argv, so a control split across arguments
  // still parses, and the text is kept verbatim for the listing.
  options.CommandText = omf51::JoinArgs(argc, argv, first + 1);
  for (const omf51::TControl& c : omf51::ParseControls(options.CommandText)) {
    const std::string& n = c.Name;
    if (n == "DB" || n == "DEBUG") {
      options.Debug = true;
    } else if (n == "NODB" || n == "NODEBUG") {
      options.Debug = false;
    } else if (n == "OE" || n == "OBJECTEXTEND" || n == "CD" || n == "CODE" || n == "SB" || n == "SYMBOLS" ||
               n == "NOCO" || n == "NOCOND" || n == "CO" || n == "COND" || n == "BR" || n == "BROWSE" || n == "NOAM" ||
               n == "NOAREGS" || n == "AREGS" || n == "LC" || n == "NOEXTEND" || n == "PL" || n == "PAGELENGTH" ||
               n == "PW" || n == "PAGEWIDTH" || n == "EJ" || n == "EJECT" || n == "NOIV" || n == "NOINTVECTOR" ||
               n == "MOD51" || n == "MODDP2" || n == "RF" || n == "REGFILE" || n == "NOREGPARMS" || n == "REGPARMS" ||
               n == "FF" || n == "FLOATFUZZY") {
      // Understood; nothing to do with SDCC.
    } else if (n == "RB" || n == "REGISTERBANK") {
      // A missing argument or a bank outside 0-3 fails the whole parse, and the error quotes the
      // control exactly as written.
      if (!c.HasArg || !ParseNumber(c.Arg, 0, 3, options.RegisterBank)) {
        error = "bad register bank: " + c.Text;
        return false;
      }
    } else if (n == "OT" || n == "OPTIMIZE") {
      if (!c.HasArg || !ParseNumber(c.Arg, 0, 11, options.Optimize)) {
        error = "bad optimisation level: " + c.Text;
        return false;
      }
    } else if (n == "SM" || n == "SMALL") {
      options.Model = TMemoryModel::Small;
    } else if (n == "CP" || n == "COMPACT") {
      options.Model = TMemoryModel::Compact;
    } else if (n == "LA" || n == "LARGE") {
      options.Model = TMemoryModel::Large;
    } else if (n == "PR" || n == "PRINT") {
      // PR turns the listing back on, so with PR and NOPR both present the later one wins; the
      // same holds for OJ and NOOJ.
      options.NoListing = false;
      if (c.HasArg) options.ListingFile = c.Arg;
    } else if (n == "NOPR" || n == "NOPRINT") {
      options.NoListing = true;
    } else if (n == "OJ" || n == "OBJECT") {
      options.NoObject = false;
      if (c.HasArg) options.ObjectFile = c.Arg;
    } else if (n == "NOOJ" || n == "NOOBJECT") {
      options.NoObject = true;
    } else if ((n == "DF" || n == "DEFINE") && c.HasArg) {
      // Each DF appends, so repeated DF or INCDIR controls accumulate; without an argument they
      // fall through to Ignored.
      for (const std::string& d : SplitList(c.Arg, ",")) options.Defines.push_back(d);
    } else if ((n == "INCDIR" || n == "ID") && c.HasArg) {
      for (const auto& d : omf51::SplitSearchPath(c.Arg)) options.IncludeDirs.push_back(d.string());
    } else {
      // Unknown controls are recorded for reporting and do not make the parse fail.
      options.Ignored.push_back(c.Text);
    }
  }
  return true;
}

}  // namespace wb51::c51
