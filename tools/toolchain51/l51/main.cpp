// L51: the linker/locator.
//
//   L51 A.o,B.o,C51S.LIB TO X.OMF RAMSIZE(256)
//
// Writes the absolute OMF-51 file and the map (X.M51, or PRINT(file)),
// which ends with "LINK/LOCATE RUN COMPLETE.  n ERROR(S)". With errors no
// output file is written and an old one is deleted. Exit code 0 without
// errors, 1 with errors, 2 for a command line it cannot understand.
#include <cstdlib>
#include <iostream>

#include "l51/Linker.h"
#include "l51/ListingFix.h"
#include "omf51/Controls.h"
#include "omf51/FileLookup.h"

namespace fs = std::filesystem;
using namespace wb51;

namespace {

// Everything read from the command line; NoMap suppresses the map file, and MapName stays empty
// unless PRINT names a file.
struct TCommand {
  std::vector<std::string> Inputs;
  std::string Output;
  std::string MapName;
  bool NoMap = false;
  l51::TLinkOptions Options;
};

// "in1,in2 ... TO out controls": the word TO (any case) ends the inputs.
bool ParseCommand(const std::string& text, TCommand& cmd, std::string& problem) {
  // TO is searched for in an upper-case copy so that any letter case matches; the index found is
  // then used to cut the original text.
  const std::string upper = omf51::Upper(text);
  size_t to = std::string::npos;
  // TO counts only as a separate word, with a space, a tab or the end of the text on both sides,
  // so the "TO" inside "TOOLS.O" is skipped.
  for (size_t i = 0; i + 2 <= upper.size(); ++i) {
    if (upper.compare(i, 2, "TO") != 0) continue;
    const bool before = i == 0 || upper[i - 1] == ' ' || upper[i - 1] == '\t';
    const bool after = i + 2 == upper.size() || upper[i + 2] == ' ' || upper[i + 2] == '\t';
    if (before && after) {
      to = i;
      break;
    }
  }
  const std::string inputs = text.substr(0, to == std::string::npos ? text.size() : to);
  size_t start = 0;
  // Running one step past the end treats the end as a final comma, so the last name is taken too;
  // empty names such as those in "A.o,,B.o" are dropped.
  for (size_t i = 0; i <= inputs.size(); ++i) {
    if (i < inputs.size() && inputs[i] != ',') continue;
    std::string name = omf51::Trim(inputs.substr(start, i - start));
    if (!name.empty()) cmd.Inputs.push_back(name);
    start = i + 1;
  }
  if (cmd.Inputs.empty()) {
    problem = "NO INPUT FILES";
    return false;
  }
  // Without TO the rest is empty, so in that case no controls are read at all.
  std::string rest = to == std::string::npos ? std::string() : text.substr(to + 2);
  rest = omf51::Trim(rest);
  // A rest that begins with "(" names no output file, and the output then falls back to the first
  // input's base name.
  if (!rest.empty() && rest[0] != '(') {
    size_t end = rest.find_first_of(" \t");
    cmd.Output = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
  }
  if (cmd.Output.empty()) {
    // Without TO: the first input's name without its extension.
    cmd.Output = omf51::BaseNameOf(omf51::PathFromText(cmd.Inputs.front()));
  }
  for (const omf51::TControl& c : omf51::ParseControls(rest)) {
    // A trailing H or a 0x prefix selects hex, so "8000H" gives 0x8000; an empty value, trailing
    // characters or a value above 0xFFFF only adds a warning and leaves the target unchanged.
    auto number = [&](uint32_t& out) {
      char* end = nullptr;
      std::string arg = c.Arg;
      int base = 10;
      if (!arg.empty() && (arg.back() == 'H' || arg.back() == 'h')) {
        arg.pop_back();
        base = 16;
      } else if (arg.size() > 2 && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X')) {
        base = 16;
      }
      unsigned long v = std::strtoul(arg.c_str(), &end, base);
      if (arg.empty() || *end != '\0' || v > 0xFFFF) {
        cmd.Options.ControlWarnings.push_back("BAD NUMBER IGNORED: " + c.Text);
        return;
      }
      out = static_cast<uint32_t>(v);
    };
    const std::string& n = c.Name;
    if ((n == "RAMSIZE" || n == "RS") && c.HasArg) {
      uint32_t v = cmd.Options.RamSize;
      number(v);
      // Any value of 256 or more becomes 256 and anything else becomes 128, so RAMSIZE(200) gives
      // 128; a bad number keeps the previous size.
      cmd.Options.RamSize = v >= 256 ? 256 : 128;
    } else if (n == "CODE" && c.HasArg) {
      number(cmd.Options.CodeStart);
    } else if (n == "XDATA" && c.HasArg) {
      number(cmd.Options.XDataStart);
    } else if (n == "DATA" && c.HasArg) {
      number(cmd.Options.DataStart);
    } else if (n == "IDATA" && c.HasArg) {
      number(cmd.Options.IDataStart);
    } else if ((n == "PRINT" || n == "PR") && c.HasArg && !c.Arg.empty()) {
      cmd.MapName = c.Arg;
    } else if (n == "NOMAP" || n == "NOPRINT") {
      cmd.NoMap = true;
    } else if (n == "NOLINES" || n == "NOLI") {
      cmd.Options.Lines = false;
    } else if (n == "NOSYMBOLS" || n == "NOSB") {
      cmd.Options.Symbols = false;
    } else if (n == "NOPUBLICS" || n == "NOPU") {
      cmd.Options.Publics = false;
    } else {
      cmd.Options.ControlWarnings.push_back("CONTROL IGNORED: " + c.Text);
    }
  }
  // The start addresses are clamped into internal RAM: DATA to 0x7F at most, and IDATA to one
  // below the RAM size, so IDATA(200) with 128 bytes of RAM becomes 127.
  if (cmd.Options.DataStart > 0x7F) cmd.Options.DataStart = 0x7F;
  if (cmd.Options.IDataStart >= cmd.Options.RamSize) cmd.Options.IDataStart = cmd.Options.RamSize - 1;
  return true;
}

// A file counts as a library by its .LIB extension or, failing that, when its first byte is the
// library header record type.
bool IsLibrary(const std::string& name, const std::string& bytes) {
  return omf51::UpperExtension(omf51::PathFromText(name)) == ".LIB" ||
         (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == omf51::rec::LibHeader);
}

// Reads an input; false (with a message) when it is missing or malformed.
bool ReadInput(const std::string& name, const fs::path& path, l51::TInputFile& input, std::string& problem) {
  // A file that cannot be read and one that does not parse as an object file produce different
  // messages; both make the input count as missing.
  std::optional<std::string> bytes = omf51::ReadFile(path);
  if (!bytes) {
    problem = "CANNOT OPEN FILE " + name;
    return false;
  }
  try {
    input.Name = name;
    input.Library = IsLibrary(name, *bytes);
    input.Content = omf51::ReadObjectFile(*bytes);
  } catch (const omf51::TFormatError& e) {
    problem = "BAD OBJECT FILE " + name + ": " + e.what();
    return false;
  }
  return true;
}

// The search order is the current directory (the empty path), then each folder in C51LIB, then the
// "lib" folder beside the program.
std::vector<fs::path> LibraryDirs(const char* argv0) {
  std::vector<fs::path> dirs{fs::path()};
  if (const char* lib = std::getenv("C51LIB")) {
    auto more = omf51::SplitSearchPath(lib);
    dirs.insert(dirs.end(), more.begin(), more.end());
  }
  fs::path own = omf51::ProgramFolder(argv0);
  if (!own.empty()) dirs.push_back(own / "lib");
  return dirs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: L51 input[,input...] TO output [RAMSIZE(n)] [CODE(a)] [XDATA(a)] [PRINT(map)] ...\n";
    return 2;
  }
  TCommand cmd;
  std::string problem;
  // Exit code 2 means the command line could not be understood; no file has been touched at that
  // point.
  if (!ParseCommand(omf51::JoinArgs(argc, argv, 1), cmd, problem)) {
    std::cerr << "*** ERROR L100: " << problem << "\n";
    return 2;
  }
  cmd.Options.OutputName = cmd.Output;
  cmd.Options.Invocation = "L51 " + omf51::JoinArgs(argc, argv, 1);
  const fs::path outputPath = omf51::PathFromText(cmd.Output);
  // By default the map takes the output name with its extension replaced by .M51.
  fs::path mapPath =
      cmd.MapName.empty() ? fs::path(outputPath).replace_extension(".M51") : omf51::PathFromText(cmd.MapName);
  // Never a stale output: it is written again only when the link succeeds.
  if (auto old = omf51::FindFile(outputPath)) omf51::RemoveFile(*old);

  std::vector<l51::TInputFile> inputs;
  std::vector<std::string> inputProblems;
  const std::vector<fs::path> libDirs = LibraryDirs(argv[0]);
  for (const std::string& name : cmd.Inputs) {
    const fs::path given = omf51::PathFromText(name);
    std::optional<fs::path> path = omf51::FindFile(given);
    const bool library = omf51::UpperExtension(given) == ".LIB";
    // A library not found as given is searched for by its full text in the library folders.
    if (!path && library) path = omf51::FindFileIn(name, libDirs);
    // A folder of another machine ("C:\LAB\X.LIB"): the file name alone.
    if (!path && given.has_parent_path())
      path = omf51::FindFileIn(given.filename().string(), library ? libDirs : std::vector<fs::path>{fs::path()});
    l51::TInputFile input;
    if (!path) {
      inputProblems.push_back("CANNOT OPEN FILE " + name);
      continue;
    }
    if (!ReadInput(name, *path, input, problem)) {
      inputProblems.push_back(problem);
      continue;
    }
    inputs.push_back(std::move(input));
  }

  // Serves libraries that modules request during the link; any read or format failure comes back
  // as nullopt, and the result is marked as a library whatever its extension.
  l51::TLibraryFinder findLibrary = [&](const std::string& name) -> std::optional<l51::TInputFile> {
    std::optional<fs::path> path = omf51::FindFileIn(name, libDirs);
    if (!path) return std::nullopt;
    l51::TInputFile input;
    std::string why;
    if (!ReadInput(name, *path, input, why)) return std::nullopt;
    input.Library = true;
    return input;
  };
  l51::TSourceChecker sourceExists = [](const std::string& name) {
    return omf51::FindFile(omf51::PathFromText(name)).has_value();
  };

  l51::TLinkResult result;
  // The link runs only when every input was read; otherwise a map holding only the error lines is
  // built here, ending with the same completion line as a normal run.
  if (inputProblems.empty()) {
    result = l51::Link(std::move(inputs), cmd.Options, findLibrary, sourceExists);
  } else {
    // Missing or damaged inputs: report them in the map and stop.
    result.Map = "L51 LINKER/LOCATER\r\nINVOKED BY: " + cmd.Options.Invocation + "\r\n\r\n";
    for (const std::string& p : inputProblems) {
      result.Map += "*** ERROR L102: " + p + "\r\n";
      result.Diagnostics.push_back({false, 102, p});
      ++result.Errors;
    }
    result.Map += "\r\nLINK/LOCATE RUN COMPLETE.  " + std::to_string(result.Errors) + " ERROR(S)\r\n";
  }

  for (const l51::TLinkDiagnostic& d : result.Diagnostics)
    std::cout << (d.Warning ? "*** WARNING L" : "*** ERROR L") << d.Code << ": " << d.Text << "\n";
  std::cout << "LINK/LOCATE RUN COMPLETE.  " << result.Errors << " ERROR(S)\n";

  // A failed map write changes the exit code to 2, but the output file is still written when the
  // link had no errors.
  int rc = result.Errors ? 1 : 0;
  if (!cmd.NoMap && !omf51::WriteFile(mapPath, result.Map)) {
    std::cerr << "L51: cannot write " << mapPath.string() << "\n";
    rc = 2;
  }
  if (result.Errors == 0) {
    if (!omf51::WriteFile(outputPath, result.Omf)) {
      std::cerr << "L51: cannot write " << cmd.Output << "\n";
      // A partly written output file is removed, so that no damaged file remains after the
      // failure.
      omf51::RemoveFile(outputPath);
      return 2;
    }
    // Listings that cannot be found are skipped, and a listing is written back only when its text
    // actually changed; the result of that write is not checked.
    for (const l51::TListingFix& fix : result.ListingFixes) {
      std::optional<fs::path> path = omf51::FindFile(omf51::PathFromText(fix.ListingName));
      std::optional<std::string> text = path ? omf51::ReadFile(*path) : std::nullopt;
      if (!text) continue;
      std::string fixed = l51::FixListingAddresses(*text, fix.Addresses);
      if (fixed != *text) omf51::WriteFile(*path, fixed);
    }
  }
  return rc;
}
