// A51: the assembler.
//
//   A51 SORT.ASM DB SB XR RB(0) PR(SORT.LST) OJ(SORT.o)
//
// Writes the listing and, when the source has no errors, the relocatable
// object module; with errors an old object file of that name is deleted,
// so the link that follows fails. Exit code 0 without errors, 1 with
// errors, 2 when the source cannot be read or the outputs not written.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "a51/Assembler.h"
#include "a51/Listing.h"
#include "omf51/Controls.h"
#include "omf51/FileLookup.h"

namespace fs = std::filesystem;
using namespace wb51;

namespace {

// The settled command: Listing and Object start as the source's base name with .LST and .o;
// NOPRINT or NOOBJECT empties them, and an empty name means that file is never written.
struct TCommand {
  std::string Source;
  std::string Listing;  // empty with NOPRINT
  std::string Object;   // empty with NOOBJECT
  a51::TAsmOptions Options;
};

// argv[1] is always the source, so main must check argc first. Controls are applied left to right,
// so a later one overrides an earlier one: "DB NODB" leaves Debug false. Any control not listed
// becomes an "OPTION IGNORED" warning that carries its own text.
TCommand ParseCommand(int argc, char** argv) {
  TCommand cmd;
  cmd.Source = argv[1];
  const std::string base = omf51::BaseNameOf(omf51::PathFromText(cmd.Source));
  cmd.Listing = base + ".LST";
  cmd.Object = base + ".o";
  cmd.Options.Debug = false;
  for (const omf51::TControl& c : omf51::ParseControls(omf51::JoinArgs(argc, argv, 2))) {
    const std::string& n = c.Name;
    if (n == "DB" || n == "DEBUG") {
      cmd.Options.Debug = true;
    } else if (n == "NODB" || n == "NODEBUG") {
      cmd.Options.Debug = false;
    } else if (n == "SB" || n == "SYMBOLS") {
      cmd.Options.Symbols = true;
    } else if (n == "NOSB" || n == "NOSYMBOLS") {
      cmd.Options.Symbols = false;
    } else if (n == "XR" || n == "XREF") {
      cmd.Options.Xref = true;
    } else if (n == "NOXR" || n == "NOXREF") {
      cmd.Options.Xref = false;
    } else if ((n == "RB" || n == "REGISTERBANK") && c.HasArg) {
      // Each digit 0 to 3 in the argument ORs its bit into the mask, and other characters are
      // skipped: "RB(0,2)" adds 1|4 = 5. Several RB controls add up.
      for (char ch : c.Arg)
        if (ch >= '0' && ch <= '3') cmd.Options.RegisterMask |= static_cast<uint8_t>(1u << (ch - '0'));
    } else if ((n == "PR" || n == "PRINT") && c.HasArg && !c.Arg.empty()) {
      cmd.Listing = c.Arg;
    } else if (n == "NOPR" || n == "NOPRINT") {
      cmd.Listing.clear();
    } else if ((n == "OJ" || n == "OBJECT") && c.HasArg && !c.Arg.empty()) {
      cmd.Object = c.Arg;
    } else if (n == "NOOJ" || n == "NOOBJECT") {
      cmd.Object.clear();
    } else if (n == "MOD51" || n == "MOD52" || n == "NOMOD51" || n == "EP" || n == "ERRORPRINT" || n == "PAGING" ||
               n == "NOPAGING") {
      // Accepted; the built-in names are switched in the source with $NOMOD51.
    } else {
      cmd.Options.OptionWarnings.push_back("OPTION IGNORED: " + c.Text);
    }
  }
  // These are set after the loop so the assembler sees the final names, after every PR, OJ, NOPR
  // and NOOJ.
  cmd.Options.Invocation = "A51 " + omf51::JoinArgs(argc, argv, 1);
  cmd.Options.ObjectName = cmd.Object;
  cmd.Options.ListingName = cmd.Listing;
  return cmd;
}

// The C51INC directories come first, in their written order, then the "inc" folder beside the
// program when that folder is known. ReadSourceText searches these after the including file's
// folder and the current directory.
std::vector<fs::path> IncludeDirs(const char* argv0) {
  std::vector<fs::path> dirs;
  if (const char* inc = std::getenv("C51INC")) dirs = omf51::SplitSearchPath(inc);
  fs::path own = omf51::ProgramFolder(argv0);
  if (!own.empty()) dirs.push_back(own / "inc");
  return dirs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: A51 source [DB] [SB] [XR] [RB(n)] [PR(listing)] [OJ(object)] ...\n";
    return 2;
  }
  TCommand cmd = ParseCommand(argc, argv);
  const fs::path objectPath = omf51::PathFromText(cmd.Object);
  // The old object goes before anything else, so every failing path (unreadable source, source
  // errors, a failed write) leaves no object behind for the link to pick up.
  if (!cmd.Object.empty()) omf51::RemoveFile(objectPath);

  a51::TSourceText text;
  // When the source cannot be read, the one diagnostic goes to the console and, unless NOPRINT,
  // into a minimal listing that reports one error. The exit code is then 2.
  if (!a51::ReadSourceText(cmd.Source, IncludeDirs(argv[0]), text)) {
    const std::string message =
        a51::FormatDiagnosticLine(false, a51::errInclude, 0, "", 0, "CANNOT OPEN SOURCE FILE: " + cmd.Source);
    std::cout << message << "\n";
    if (!cmd.Listing.empty())
      omf51::WriteFile(omf51::PathFromText(cmd.Listing), "A51 MACRO ASSEMBLER  MODULE  ?\r\n\r\n" + message +
                                                             "\r\n\r\nASSEMBLY COMPLETE, 0 WARNING(S), 1 ERROR(S)\r\n");
    return 2;
  }

  // The module name is the source's base name in upper case: "sort.asm" gives SORT.
  const std::string moduleName = omf51::Upper(omf51::BaseNameOf(omf51::PathFromText(cmd.Source)));
  a51::TAsmResult result = a51::Assemble(text, moduleName, cmd.Options);

  // The diagnostics on the console too, in the listing's words.
  for (size_t i = 0; i < result.Lines.size(); ++i)
    for (const a51::TDiagnostic& d : result.Lines[i].Diagnostics)
      std::cout << a51::FormatDiagnosticLine(d.Warning, d.Code, text.Lines[i].MainLine,
                                             d.File ? text.Files[static_cast<size_t>(d.File)].Name : "", d.Line, d.Text)
                << "\n";
  for (const a51::TDiagnostic& d : result.EndDiagnostics)
    std::cout << a51::FormatDiagnosticLine(d.Warning, d.Code, 0, "", 0, d.Text) << "\n";
  std::cout << "ASSEMBLY COMPLETE, " << result.Warnings << " WARNING(S), " << result.Errors << " ERROR(S)\n";

  int rc = result.Errors ? 1 : 0;
  if (!cmd.Listing.empty() && !omf51::WriteFile(omf51::PathFromText(cmd.Listing), result.Listing)) {
    std::cerr << "A51: cannot write " << cmd.Listing << "\n";
    rc = 2;
  }
  // An object exists only when Assemble produced one. A failed write removes the partial file, so
  // it cannot pass as a good object.
  if (result.Object && !cmd.Object.empty() && !omf51::WriteFile(objectPath, omf51::WriteObjectModule(*result.Object))) {
    std::cerr << "A51: cannot write " << cmd.Object << "\n";
    omf51::RemoveFile(objectPath);
    rc = 2;
  }
  return rc;
}
