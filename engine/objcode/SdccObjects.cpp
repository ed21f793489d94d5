/*
 * Completes the modules of an object linked by SDCC once the record walk has built the tree,
 * before LoadSources reads the source names. When some module names no source, CompleteSdccModules
 * looks beside the object for SDCC's debug file and for C sources named after the modules, then
 * CompleteModule fixes each module's symbols. For an SDCC program, symbol regions lose SDCC's
 * space flag and data is marked little-endian. With debug records, locals the object filed as
 * module symbols move into their function, types and regions come from the debug file, and
 * variables the object omits are added when the debug file gives their address.
 */
#include "objcode/SdccObjects.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "common/FileBytes.h"
#include "objcode/CdbReader.h"
#include "objcode/Omf.h"

namespace wb51::omf {

namespace {

namespace fs = std::filesystem;

// The module every program linked by SDCC ends with.
constexpr const char* SdccTrailerModule = "OTHER_SDCC_STUFF";
// The flag SDCC sets in the memory space byte of its symbol entries.
constexpr uint8_t SdccSpaceFlag = 0x40;

// The cast keeps bytes above 7FH (GBK names) from reaching tolower as negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The regular file name in dir, letter case ignored off Windows.
std::optional<fs::path> FindBeside(const fs::path& dir, const std::string& name) {
  // The exact name is tried first, and filesystem errors are swallowed into ec. A directory that
  // cannot be listed gives nullopt, and an empty dir means the current directory.
  std::error_code ec;
  fs::path exact = dir / PathFromUtf8(name);
  if (fs::is_regular_file(exact, ec)) return exact;
#ifndef _WIN32
  const std::string wanted = Lower(name);
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  std::optional<fs::path> found;
  for (const fs::directory_entry& entry : it) {
    if (Lower(PathToUtf8(entry.path().filename())) != wanted || !fs::is_regular_file(entry.path(), ec)) continue;
    // The alphabetically first of several spellings, whatever the directory order.
    if (!found || entry.path().filename() < found->filename()) found = entry.path();
  }
  return found;
#else
  return std::nullopt;
#endif
}

// The region changes only when the debug file's space maps to a known code; the type code is
// always replaced.
void ApplyType(TDefSymbolInfo& s, const cdb::TSymbol& d) {
  if (std::optional<uint8_t> region = cdb::Region(d.Space)) s.Region = *region;
  s.Type = cdb::TypeCode(d.TypeChain);
}

// With an empty function, the first non-local entry of that name is taken; otherwise the first 'L'
// entry of that function is taken.
const cdb::TSymbol* FindDebug(const cdb::TModule& m, const std::string& name, const std::string& function) {
  for (const cdb::TSymbol& d : m.Symbols) {
    if (d.Name != name) continue;
    if (function.empty() ? d.Scope != 'L' : (d.Scope == 'L' && d.Function == function)) return &d;
  }
  return nullptr;
}

bool Declares(const TSymbolList& list, const std::string& name) {
  for (const TDefSymbolInfo& s : list)
    if (s.Name == name) return true;
  return false;
}

// A variable of SDCC's debug file that the object leaves out, when the
// debug file knows its address.
std::optional<TDefSymbolInfo> MissingSymbol(const cdb::TFile& file, const cdb::TSymbol& d) {
  std::optional<uint8_t> region = cdb::Region(d.Space);
  auto address = file.Addresses.find(d.Key);
  if (!region || address == file.Addresses.end()) return std::nullopt;
  TDefSymbolInfo s;
  s.Region = *region;
  s.Type = cdb::TypeCode(d.TypeChain);
  s.Addr = static_cast<uint16_t>(address->second);
  s.Name = d.Name.substr(0, TDefSymbolInfo::MaxNameLength);
  return s;
}

// Only regions carrying the flag are masked to their low three bits: 42H becomes 02H ("data"),
// while 02H stays as it is.
void Normalise(TSymbolList& list) {
  for (TDefSymbolInfo& s : list)
    if (s.Region & SdccSpaceFlag) s.Region &= 0x07;
}

// The SDCC normalisation runs even without debug records; everything after it needs them.
void CompleteModule(TDefModuleInfo& m, const cdb::TFile& file, const cdb::TModule* debug, bool sdcc) {
  if (sdcc) {
    m.LittleEndianData = true;
    Normalise(m.Symbols);
    for (const auto& f : m.Funcs) {
      Normalise(f->Symbols);
      for (const auto& b : f->Blocks) Normalise(b->Symbols);
    }
  }
  if (!debug) return;
  // SDCC writes a function's locals as module symbols after the function's
  // scope record; the debug file says which function each belongs to. A
  // name both global and local is the global at its first appearance.
  TSymbolList kept;
  // Only the first module symbol of a global name stays global. If "i" is both global and local to
  // f, its second entry is a candidate for f.
  std::set<std::string> globalsSeen;
  for (TDefSymbolInfo& s : m.Symbols) {
    const cdb::TSymbol* global = FindDebug(*debug, s.Name, {});
    if (global && globalsSeen.insert(s.Name).second) {
      ApplyType(s, *global);
      kept.push_back(std::move(s));
      continue;
    }
    TDefBlockInfo* owner = nullptr;
    const cdb::TSymbol* local = nullptr;
    // Among the debug locals of this name, the first one whose function exists and does not yet
    // declare the name decides the owner, so same-named locals of several functions are handed out
    // one per entry.
    for (const cdb::TSymbol& d : debug->Symbols) {
      if (d.Scope != 'L' || d.Name != s.Name) continue;
      for (const auto& f : m.Funcs)
        if (f->Name == d.Function && !Declares(f->Symbols, s.Name)) owner = f.get();
      if (owner) {
        local = &d;
        break;
      }
    }
    // A symbol without a matching global or local stays a module symbol, with its object type
    // unchanged.
    if (!owner) {
      kept.push_back(std::move(s));
      continue;
    }
    ApplyType(s, *local);
    owner->Symbols.push_back(std::move(s));
  }
  m.Symbols = std::move(kept);
  // Types are applied to all symbols of each function and its blocks, including those the object
  // already placed there, from that function's locals.
  for (const auto& f : m.Funcs) {
    for (TDefSymbolInfo& s : f->Symbols)
      if (const cdb::TSymbol* d = FindDebug(*debug, s.Name, f->Name)) ApplyType(s, *d);
    for (const auto& b : f->Blocks)
      for (TDefSymbolInfo& s : b->Symbols)
        if (const cdb::TSymbol* d = FindDebug(*debug, s.Name, f->Name)) ApplyType(s, *d);
  }
  // A missing global goes to the module. A missing local goes to the first function of its name,
  // unless that function or any of its blocks already declares it.
  for (const cdb::TSymbol& d : debug->Symbols) {
    if (d.Scope != 'L') {
      if (Declares(m.Symbols, d.Name)) continue;
      if (auto s = MissingSymbol(file, d)) m.Symbols.push_back(*s);
      continue;
    }
    for (const auto& f : m.Funcs) {
      if (f->Name != d.Function) continue;
      bool known = Declares(f->Symbols, d.Name);
      for (const auto& b : f->Blocks) known = known || Declares(b->Symbols, d.Name);
      if (known) break;
      if (auto s = MissingSymbol(file, d)) f->Symbols.push_back(*s);
      break;
    }
  }
}

}  // namespace

void CompleteSdccModules(TOmf& omf, const std::string& objectFile) {
  const fs::path object = PathFromUtf8(objectFile);
  const fs::path dir = object.parent_path();
  bool anyWithoutSource = false;
  bool sdcc = false;
  for (const auto& m : omf.Modules) {
    anyWithoutSource = anyWithoutSource || m->SourceName.empty();
    sdcc = sdcc || m->Name == SdccTrailerModule;
  }
  // When every module names a source, nothing changes, not even the SDCC normalisation.
  if (!anyWithoutSource) return;

  cdb::TFile file;
  // The object's own stem is tried first, then the module name from the header record.
  std::optional<fs::path> cdbPath = FindBeside(dir, PathToUtf8(object.stem()) + ".cdb");
  if (!cdbPath && !omf.ModuleName.empty()) cdbPath = FindBeside(dir, omf.ModuleName + ".cdb");
  if (cdbPath) {
    if (std::optional<std::string> text = ReadFileBytes(*cdbPath)) {
      file = cdb::Parse(*text);
      // A debug file with modules marks the program as SDCC even without the trailer module.
      sdcc = sdcc || !file.Modules.empty();
    }
  }

  for (const auto& m : omf.Modules) {
    if (!m->SourceName.empty() || m->Name.empty() || m->Name == SdccTrailerModule) continue;
    const cdb::TModule* debug = file.FindModule(m->Name);
    // A source found beside the object makes a C module with the source's full path. Debug records
    // alone still complete the module, leaving its source type as it was.
    if (std::optional<fs::path> source = FindBeside(dir, m->Name + ".c")) {
      m->SourceName = PathToUtf8(*source);
      m->SourceType = stC;
    } else if (!debug) {
      continue;  // neither a C source nor debug records: not a C module
    }
    CompleteModule(*m, file, debug, sdcc);
  }
}

}  // namespace wb51::omf
