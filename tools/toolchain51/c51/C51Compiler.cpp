/*
 * Runs one C51 compile from start to finish. For a dialect source, TSourceSet translates the text
 * and SDCC runs in a scratch folder, writing an .asm and an .adb file; an SdccAsm source skips
 * this and is used as assembler text. TranslateSdccAsm then turns that text into A51 source, A51
 * assembles it, and MakeCModule rebuilds the single object module before it is written out.
 * TCompile collects diagnostics from every stage in diags_, and WriteListing and the summary read
 * them at the end, so Run must finish Compile before it writes or prints anything.
 */
#include "C51Compiler.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <system_error>

#include "AsmTranslator.h"
#include "CModule.h"
#include "Listing.h"
#include "ProcessRun.h"
#include "SdccMessages.h"
#include "SourceSet.h"
#include "objcode/CdbReader.h"
#include "omf51/FileLookup.h"
#include "omf51/ObjectModule.h"

#ifndef WB51_SDCC_PROGRAM
// Program name used by LocateSdcc only when the environment, the SDCC variable and the PATH search
// all give nothing.
#define WB51_SDCC_PROGRAM "sdcc"
#endif
#ifndef WB51_SDCC_VERSION
// Version text that is only copied into the listing.
#define WB51_SDCC_VERSION "?"
#endif

namespace wb51::c51 {

namespace fs = std::filesystem;

namespace {

// Number given to every internal error; the only other fixed number, 501, is used for a variable
// overflow.
constexpr int InternalErrorNumber = 500;

using TClock = std::chrono::steady_clock;

// Elapsed time since from, in fractional seconds.
double Seconds(TClock::time_point from) { return std::chrono::duration<double>(TClock::now() - from).count(); }

// A scratch folder of this run, removed at the end unless kept.
class TScratch {
 public:
  // Tries up to 100 random names under the temp folder, or under "." if there is none;
  // create_directory returns false for a name that exists, so a clash just tries again. If every
  // attempt fails, path_ stays empty and the caller reports it.
  explicit TScratch(bool keep) : keep_(keep) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "c51-%08x", static_cast<unsigned>(rd()));
      fs::path p = base / name;
      if (fs::create_directory(p, ec)) path_ = p;
    }
  }
  // A kept folder is announced on stderr so its files can be inspected; otherwise it is removed,
  // and errors from the removal are ignored.
  ~TScratch() {
    if (path_.empty()) return;
    if (keep_) {
      std::fprintf(stderr, "C51: scratch files kept in %s\n", path_.string().c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  bool keep_;
  fs::path path_;
};

// The module's name for SDCC and A51: the source's base name with every
// character other than a letter, a digit or "_" made "_".
std::string ModuleFileBase(const std::string& base) {
  std::string out;
  for (char c : base) out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_');
  // An empty result or one with a leading digit gets a "_" prefix, e.g. "2-led" becomes "_2_led"
  // and "" becomes "_".
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out = "_" + out;
  return out;
}

// Seconds SDCC and A51 may take; C51_TIMEOUT changes it.
int TimeLimit() {
  // atoi gives 0 for text that is not a number, so that value and any non-positive one fall back
  // to the default of 60.
  if (const char* t = std::getenv("C51_TIMEOUT")) {
    int v = std::atoi(t);
    if (v > 0) return v;
  }
  return 60;
}

// Order of lookup: the environment's setting, the SDCC variable when it is not empty, a PATH
// search, then the built-in name.
std::string LocateSdcc(const TCompileEnvironment& env) {
  if (!env.Sdcc.empty()) return env.Sdcc;
  if (const char* s = std::getenv("SDCC"); s && *s) return s;
  std::string onPath = FindOnPath("sdcc");
  if (!onPath.empty()) return onPath;
  return WB51_SDCC_PROGRAM;
}

// SDCC's own include folders, from where the program lives.
std::vector<std::string> SdccIncludeDirs(const std::string& sdcc) {
  std::vector<std::string> dirs;
  std::error_code ec;
  // canonical resolves links, so a linked program still finds the share folder beside its real
  // location, e.g. /opt/sdcc/bin/sdcc gives /opt/sdcc/share/sdcc/include. Only the first folder
  // that exists is used, with its mcs51 subfolder listed ahead of it.
  fs::path program = fs::canonical(sdcc, ec);
  if (ec) program = sdcc;
  for (const fs::path& share : {program.parent_path().parent_path() / "share" / "sdcc" / "include",
                                fs::path("/usr/share/sdcc/include"), fs::path("/usr/local/share/sdcc/include")}) {
    if (!fs::is_directory(share, ec)) continue;
    dirs.push_back((share / "mcs51").string());
    dirs.push_back(share.string());
    break;
  }
  return dirs;
}

// One compile; it keeps references to the options and the environment, so both must outlive the
// object.
class TCompile {
 public:
  TCompile(const TC51Options& options, const TCompileEnvironment& env) : opt_(options), env_(env) {}

  // The stale object is removed before compiling, and the listing is written even when the compile
  // fails. Returns 2 when the source cannot be opened and 1 on other failures, and turns a 0 into
  // 1 if any error was reported.
  int Run(TCompileTimes* times) {
    const auto start = TClock::now();
    const fs::path given = omf51::PathFromText(opt_.Source);
    base_ = omf51::BaseNameOf(given);
    module_ = ModuleFileBase(base_);
    listingPath_ = opt_.ListingFile.empty() ? base_ + ".LST" : opt_.ListingFile;
    objectPath_ = opt_.ObjectFile.empty() ? base_ + ".o" : opt_.ObjectFile;
    // A failed compile must not leave an older object for the linker.
    if (!opt_.NoObject) omf51::RemoveFile(omf51::PathFromText(objectPath_));

    // Warnings 1 and 2 are recorded ahead of the compile, so they come first in the listing and in
    // the printed output.
    for (const std::string& ignored : opt_.Ignored)
      diags_.push_back({false, 1, opt_.Source, 0, "control '" + ignored + "' ignored"});
    if (opt_.Model != TMemoryModel::Small)
      diags_.push_back({false, 2, opt_.Source, 0,
                        "memory model " + std::string(opt_.Model == TMemoryModel::Large ? "LA" : "CP") +
                            " is compiled as SM: variables without a memory type stay in data"});

    int code = Compile();
    if (times) {
      times->SdccSeconds = sdccSeconds_;
      times->TotalSeconds = Seconds(start);
    }
    WriteListing();
    int errors = 0, warnings = 0;
    for (const TDiagnostic& d : diags_) {
      (d.Error ? errors : warnings)++;
      std::printf("%s\n", DiagnosticLine(d, opt_.Source).c_str());
    }
    std::printf("C51 COMPILATION COMPLETE.  %d WARNING(S),  %d ERROR(S)\n", warnings, errors);
    if (code == 0 && errors > 0) code = 1;
    return code;
  }

 private:
  int Compile() {
    std::optional<fs::path> source = omf51::FindFile(omf51::PathFromText(opt_.Source));
    std::optional<std::string> text = source ? omf51::ReadFile(*source) : std::nullopt;
    if (!text) {
      diags_.push_back({true, 1, opt_.Source, 0, "cannot open source file '" + opt_.Source + "'"});
      return 2;
    }
    sourceText_ = *text;
    // The scratch folder lives only for the scope of this function, so every scratch file has to
    // be read before Compile returns.
    TScratch scratch(opt_.KeepScratch);
    if (scratch.Path().empty()) return Internal(0, "cannot create a scratch folder");
    scratch_ = scratch.Path();

    std::string asmText;
    const cdb::TModule* debug = nullptr;
    cdb::TFile adb;
    // An SdccAsm source is already SDCC's assembler text, so no .adb file is read and debug stays
    // null.
    if (env_.Kind == TSourceKind::SdccAsm) {
      asmText = sourceText_;
    } else {
      if (!RunSdcc(*source)) return 1;
      std::optional<std::string> a = omf51::ReadFile(scratch_ / (module_ + ".asm"));
      if (!a) return Internal(0, "SDCC wrote no assembler text");
      asmText = *a;
      if (std::optional<std::string> d = omf51::ReadFile(scratch_ / (module_ + ".adb"))) {
        adb = cdb::Parse(*d);
        // Looks up the debug records by module name, falling back to the first module in the file;
        // a missing .adb leaves debug null.
        debug = adb.FindModule(module_);
        if (!debug && !adb.Modules.empty()) debug = &adb.Modules.front();
      }
    }

    TAsmInput in;
    in.ModuleName = module_;
    in.CFileName = module_ + ".c";
    in.RegisterBank = opt_.RegisterBank;
    in.Debug = debug;
    // Every kind except Dialect is treated as a run-time library module.
    in.Runtime = env_.Kind != TSourceKind::Dialect;
    TAsmOutput out = TranslateSdccAsm(asmText, in);
    // Each problem becomes its own internal error, and any problem stops the compile before A51
    // runs.
    for (const std::string& p : out.Problems) Internal(0, "cannot translate SDCC's assembler text, " + p);
    if (!out.Problems.empty()) return 1;
    const fs::path a51Source = scratch_ / (module_ + ".a51");
    const fs::path a51Listing = scratch_ / (module_ + ".lsa");
    const fs::path a51Object = scratch_ / (module_ + ".obj");
    if (!omf51::WriteFile(a51Source, out.Source)) return Internal(0, "cannot write " + a51Source.string());

#ifdef _WIN32
    const fs::path a51 = fs::path(env_.ProgramFolder) / "A51.exe";
#else
    const fs::path a51 = fs::path(env_.ProgramFolder) / "A51";
#endif
    const fs::path a51Output = scratch_ / "a51.out";
    // A51 writes its listing and object into the scratch folder, and its console output goes to
    // a51.out.
    int rc = RunProgram(
        a51.string(),
        {a51Source.string(), "DB", "NOSB", "PR(" + a51Listing.string() + ")", "OJ(" + a51Object.string() + ")"},
        a51Output.string(), TimeLimit());
    // TimedOut is checked first. A negative code means the program could not be started; a
    // positive one means it reported errors, which are read from its listing.
    if (rc == TimedOut) return Internal(0, "the assembler did not finish in time");
    if (rc != 0) {
      if (rc < 0) return Internal(0, "cannot run the assembler " + a51.string());
      ReportAssemblerErrors(a51Listing, out);
      return 1;
    }
    std::optional<std::string> bytes = omf51::ReadFile(a51Object);
    if (!bytes) return Internal(0, "the assembler wrote no object");
    omf51::TObjectModule module;
    try {
      omf51::TObjectFile file = omf51::ReadObjectFile(*bytes);
      // The later steps rebuild exactly one module, so an object holding none or several is an
      // internal error.
      if (file.Modules.size() != 1) return Internal(0, "the assembler's object holds no single module");
      module = std::move(file.Modules.front());
    } catch (const std::exception& e) {
      return Internal(0, std::string("the assembler's object cannot be read: ") + e.what());
    }

    TCModuleInput cin;
    cin.Asm = &out;
    cin.Debug = debug;
    // Only dialect sources get a source name and line records; debug records are kept for library
    // kinds, or when the Debug option asks for them.
    cin.SourceName = env_.Kind == TSourceKind::Dialect ? opt_.Source : std::string();
    cin.RegisterBank = opt_.RegisterBank;
    cin.WithDebug = opt_.Debug || env_.Kind != TSourceKind::Dialect;
    cin.WithLines = env_.Kind == TSourceKind::Dialect;
    omf51::TObjectModule c = MakeCModule(std::move(module), cin);
    // Sizes are taken even with NoObject, so the listing can still show them.
    sizes_ = ModuleSizes(c);
    hasSizes_ = true;
    if (opt_.NoObject) return 0;
    if (!omf51::WriteFile(omf51::PathFromText(objectPath_), omf51::WriteObjectModule(c)))
      return Internal(0, "cannot write the object file " + objectPath_);
    objectWritten_ = true;
    return 0;
  }

  bool RunSdcc(const fs::path& source) {
    // Include order: folders from the options, then IncludePath entries, then the program's inc
    // folder (dialect only). SDCC's own folders go to TSourceSet separately.
    std::vector<std::string> includeDirs = opt_.IncludeDirs;
    if (!env_.IncludePath.empty())
      for (const fs::path& d : omf51::SplitSearchPath(env_.IncludePath)) includeDirs.push_back(d.string());
    if (!env_.ProgramFolder.empty() && env_.Kind == TSourceKind::Dialect)
      includeDirs.push_back((fs::path(env_.ProgramFolder) / "inc").string());
    const std::string sdcc = LocateSdcc(env_);

    fs::path input = source;
    TSourceSet set(scratch_.string(), includeDirs, SdccIncludeDirs(sdcc));
    if (env_.Kind == TSourceKind::Dialect) {
      std::vector<TDiagnostic> found;
      std::string translated = set.Translate(source.string(), module_ + ".c", found);
      for (TDiagnostic& d : found) {
        TSourcePlace place = set.PlaceOriginal(d.File, d.Line);
        AddPlaced(d.Error, d.Number, place, d.Text);
      }
      // An empty translation means the dialect translation failed; its diagnostics have already
      // been placed at lines of the original source.
      if (translated.empty()) return false;
      // SDCC is not run on a source with errors of the dialect (some of
      // them, an open string constant, would keep it busy for ever).
      for (const TDiagnostic& d : diags_)
        if (d.Error) return false;
      input = translated;
    } else {
      // The library's sources: compiled as they are, under the module's name.
      input = scratch_ / (module_ + ".c");
      // Internal always returns 1, so the comparison yields false for this bool function.
      if (!omf51::WriteFile(input, sourceText_)) return Internal(0, "cannot write " + input.string()) == 0;
      // The source's own folder is searched first, since SDCC compiles a copy that sits in the
      // scratch folder.
      includeDirs.insert(includeDirs.begin(), source.parent_path().string());
    }

    std::vector<std::string> args{"-mmcs51", "--model-small", "--fsigned-char", "--debug", "-S", "-D__C51__=1"};
    // Index 2 is "--fsigned-char", so this erase depends on the order of the list above.
    if (env_.Kind != TSourceKind::Dialect) args.erase(args.begin() + 2);  // the library keeps SDCC's plain char
    // Optimize levels 0 and 1 turn off SDCC's peephole optimizer.
    if (opt_.Optimize <= 1) args.push_back("--no-peep");
    for (const std::string& d : opt_.Defines) args.push_back("-D" + d);
    for (const std::string& d : includeDirs) args.push_back("-I" + d);
    args.push_back(input.string());
    args.push_back("-o");
    args.push_back((scratch_ / (module_ + ".asm")).string());
    const fs::path output = scratch_ / "sdcc.out";
    const auto start = TClock::now();
    int rc = RunProgram(sdcc, args, output.string(), TimeLimit());
    sdccSeconds_ = Seconds(start);
    if (rc == TimedOut) {
      Internal(0, "SDCC did not finish within " + std::to_string(TimeLimit()) + " s and was stopped");
      return false;
    }
    if (rc < 0) {
      Internal(0, "cannot run SDCC (" + sdcc + "); install the Debian package sdcc");
      return false;
    }
    std::string said = omf51::ReadFile(output).value_or("");
    bool sdccError = false;
    for (const TSdccMessage& m : ParseSdccMessages(said)) {
      // A message with no file is given a default place instead of being looked up in the source
      // set.
      TSourcePlace place = m.File.empty() ? TSourcePlace{} : set.Place(m.File, m.Line);
      AddPlaced(m.Error, m.Number, place, m.Text);
      sdccError = sdccError || m.Error;
    }
    // A nonzero exit with no error message from SDCC still has to count as a failure, so it
    // becomes an internal error. An error from any earlier stage also makes this return false.
    if (rc != 0 && !sdccError) Internal(0, "SDCC failed (exit code " + std::to_string(rc) + ")");
    for (const TDiagnostic& d : diags_)
      if (d.Error) return false;
    return rc == 0;
  }

  // A diagnostic at a place of the compile; one inside a header is shown
  // at the main source's #include line, naming the header and its line.
  void AddPlaced(bool error, int number, const TSourcePlace& place, const std::string& text) {
    // A header message is reworded like "io.h(12): text" and placed at the main source line held
    // in place.MainLine.
    std::string t = text;
    if (!place.Header.empty())
      t = fs::path(place.Header).filename().string() + "(" + std::to_string(place.HeaderLine) + "): " + text;
    diags_.push_back({error, number, opt_.Source, place.MainLine, t});
  }

  // Returns 1 so callers can write "return Internal(...)".
  int Internal(int line, const std::string& text) {
    diags_.push_back({true, InternalErrorNumber, opt_.Source, line, "internal error: " + text});
    return 1;
  }

  // A51 should never fail on a translation; if it does, its messages are
  // shown at the C line of the generated line.
  void ReportAssemblerErrors(const fs::path& listing, const TAsmOutput& out) {
    std::string text = omf51::ReadFile(listing).value_or("");
    // Captures the line number after "LINE" and the message text that follows the colon.
    static const std::regex where(R"(LINE (\d+)\)?:\s*(.*)$)");
    size_t start = 0;
    int found = 0;
    bool overflow = false;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      // Removes a trailing CR, so listings with CRLF line ends match as well.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("*** ERROR", 0) != 0) continue;
      std::smatch m;
      int cLine = 0;
      std::string message = line;
      if (std::regex_search(line, m, where)) {
        size_t n = std::stoul(m[1]);
        if (n >= 1 && n <= out.CLineOfLine.size()) cLine = out.CLineOfLine[n - 1];
        message = m[2];
        std::string generated = GeneratedLine(out.Source, n);
        if (!generated.empty()) message += " (generated: " + generated + ")";
      }
      ++found;
      // The one limit SDCC leaves to the assembler: a module's variables
      // must fit in their memory space.
      if (message.find("PASSES THE END OF THE") != std::string::npos) {
        // Only the first overflow adds diagnostic 501; later ones are counted in found but not
        // repeated.
        if (!overflow)
          diags_.push_back({true, 501, opt_.Source, 0,
                            "the module's variables do not fit in their memory space (small model: "
                            "declare large arrays xdata or idata)"});
        overflow = true;
        continue;
      }
      Internal(cLine, "A51: " + message);
    }
    // A failed run with no "*** ERROR" lines in the listing still has to leave an error behind.
    if (found == 0) Internal(0, "the assembler failed on the translated module");
  }

  // Returns line n, counted from 1, with tabs turned into spaces; e.g. n=3 skips past two
  // newlines. It returns empty when the text has fewer lines, and substr stops a last line that
  // has no newline at the end of the text.
  static std::string GeneratedLine(const std::string& source, size_t n) {
    size_t pos = 0;
    for (size_t k = 1; k < n && pos != std::string::npos; ++k) {
      pos = source.find('\n', pos);
      if (pos != std::string::npos) ++pos;
    }
    if (pos == std::string::npos || pos >= source.size()) return {};
    std::string line = source.substr(pos, source.find('\n', pos) - pos);
    for (char& c : line)
      if (c == '\t') c = ' ';
    return line;
  }

  // The object file is named in the listing only when one was actually written.
  void WriteListing() {
    if (opt_.NoListing) return;
    TListing l;
    l.ModuleName = module_;
    l.SourceName = opt_.Source;
    l.Command = opt_.CommandText;
    l.ObjectFile = objectWritten_ ? objectPath_ : std::string();
    l.SdccVersion = WB51_SDCC_VERSION;
    l.SourceText = sourceText_;
    l.Diagnostics = diags_;
    l.HasSizes = hasSizes_;
    l.Sizes = sizes_;
    if (!omf51::WriteFile(omf51::PathFromText(listingPath_), FormatListing(l)))
      std::fprintf(stderr, "C51: cannot write the listing %s\n", listingPath_.c_str());
  }

  const TC51Options& opt_;
  const TCompileEnvironment& env_;
  // Names derived by Run; sourceText_ also goes into the listing.
  std::string base_, module_, listingPath_, objectPath_, sourceText_;
  fs::path scratch_;
  std::vector<TDiagnostic> diags_;
  // Valid only when hasSizes_ is set, which happens once MakeCModule has succeeded.
  TModuleSizes sizes_;
  bool hasSizes_ = false;
  bool objectWritten_ = false;
  // Time taken by the SDCC run, reported through TCompileTimes.
  double sdccSeconds_ = 0;
};

}  // namespace

// Each call builds a new TCompile, so no state carries over from one compile to the next.
int Compile(const TC51Options& options, const TCompileEnvironment& env, TCompileTimes* times) {
  return TCompile(options, env).Run(times);
}

}  // namespace wb51::c51
