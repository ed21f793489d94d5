/*
 * Links OMF-51 object modules into one absolute module and writes a listing map. Run calls the
 * steps in a fixed order: SelectModules takes every module of the plain inputs and then pulls
 * library modules, including libraries that modules ask for by name, while they define names still
 * unresolved; ResolveExternals ties each external to a public; CombineSegments joins same-named
 * segments; Locate gives them addresses in per-space usage maps; Relocate applies fixups into a 64
 * KB code image; WriteOmf writes the records. Locate, Relocate and WriteOmf run only while no
 * error has been reported, the map is always written, and any error empties the OMF output. State
 * lives in TLinker members that each step fills for the next.
 */
#include "l51/Linker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <set>

#include "omf51/FileLookup.h"

namespace wb51::l51 {

namespace {

using omf51::SpaceBit;
using omf51::SpaceCode;
using omf51::SpaceData;
using omf51::SpaceIData;
using omf51::SpaceNumber;
using omf51::SpaceXData;
using omf51::TBodyItem;
using omf51::TObjectModule;
using omf51::TSpace;

// Low 16 bits as four upper-case hex digits and H: 0x12345 gives "2345H".
std::string Hex4(uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04XH", v & 0xFFFF);
  return buf;
}

// Strictness of a relocation type when parts of one segment disagree.
int Strictness(omf51::TRelType r) {
  // CombineSegments keeps the highest rank among a segment's parts, so a part needing page
  // alignment outranks one needing a single page, which outranks one needing a single 2 KB block;
  // every other type ranks 0.
  switch (r) {
    case omf51::RelPage:
      return 4;
    case omf51::RelInPage:
      return 3;
    case omf51::RelInBlock:
      return 2;
    case omf51::RelBitAddressable:
      return 1;
    default:
      return 0;
  }
}

// One selected module: its object data, the file it came from, and what Locate and
// ResolveExternals fill in for its segments and externals.
struct TMod {
  const TObjectModule* M = nullptr;
  std::string FileName;
  bool FromLibrary = false;
  std::array<int32_t, 256> SegBase{};  // located base by segment id; -1 unplaced
  std::array<TSpace, 256> SegType{};
  std::vector<int> ExtTarget;  // by external id: index into Publics
};

// Where a public is defined: an index into Mods and the symbol inside that module's object data.
struct TPublic {
  size_t Mod = 0;
  const omf51::TSymbol* Sym = nullptr;
};

// Same-named segments of one type joined end to end. Example: parts of 10 and 6 bytes get
// PartOffset 0 and 10 and Size 16; placed at 0100H they start at 0100H and 010AH.
struct TCombined {
  std::string Name;
  TSpace Type = SpaceCode;
  omf51::TRelType Rel = omf51::RelUnit;
  uint32_t Size = 0;
  std::vector<std::pair<size_t, uint8_t>> Parts;  // module, segment id
  std::vector<uint32_t> PartOffset;
  int32_t Base = -1;
};

class TLinker {
 public:
  TLinker(std::vector<TInputFile> inputs, const TLinkOptions& options, const TLibraryFinder& findLibrary,
          const TSourceChecker& sourceExists)
      : Options(options), FindLibrary(findLibrary), SourceExists(sourceExists) {
    for (TInputFile& f : inputs) Files.push_back(std::move(f));
  }

  TLinkResult Run() {
    // Control warnings come first in the diagnostics, before any from linking.
    for (const std::string& w : Options.ControlWarnings) Warn(201, w);
    SelectModules();
    ResolveExternals();
    CombineSegments();
    // Each later step needs the previous one's results: Relocate reads the bases Locate sets, and
    // WriteOmf the bytes Relocate collects.
    if (Result.Errors == 0) Locate();
    if (Result.Errors == 0) Relocate();
    if (Result.Errors == 0) WriteOmf();
    WriteMap();
    if (Result.Errors) Result.Omf.clear();
    return std::move(Result);
  }

 private:
  void Error(int code, const std::string& text) {
    Result.Diagnostics.push_back({false, code, text});
    ++Result.Errors;
  }
  void Warn(int code, const std::string& text) {
    Result.Diagnostics.push_back({true, code, text});
    ++Result.Warnings;
  }

  // --- Modules ------------------------------------------------------------

  void AddModule(const TObjectModule& m, const std::string& file, bool fromLibrary) {
    TMod mod;
    mod.M = &m;
    mod.FileName = file;
    mod.FromLibrary = fromLibrary;
    // -1 marks every segment unplaced until Locate fills in the ones it places.
    mod.SegBase.fill(-1);
    mod.SegType.fill(SpaceCode);
    const size_t index = Mods.size();
    Mods.push_back(mod);
    for (const omf51::TSymbol& p : m.Publics) {
      // The first module to define a name keeps it; a later duplicate is reported and left out of
      // PublicsUpper, so references still go to the first.
      auto [it, fresh] = Publics.try_emplace(p.Name, TPublic{index, &p});
      if (!fresh) {
        Error(104,
              "DUPLICATE PUBLIC SYMBOL " + p.Name + " IN MODULES " + Mods[it->second.Mod].M->Name + " AND " + m.Name);
        continue;
      }
      // Each upper-case spelling lists every exact spelling defined, so FindPublic can tell a
      // unique case-only match from an ambiguous one.
      PublicsUpper[omf51::Upper(p.Name)].push_back(p.Name);
    }
    // May append library files to Files, which SelectModules' library loop picks up in the same
    // pass.
    for (const std::string& lib : m.LibraryRequests) RequestLibrary(lib);
  }

  void RequestLibrary(const std::string& name) {
    // Requests are keyed by upper-cased file name alone, so one library asked for in several
    // spellings or folders is searched for once, and not at all when such a library is already an
    // input.
    const std::string key = omf51::Upper(omf51::PathFromText(name).filename().string());
    if (!Requested.insert(key).second) return;
    for (const TInputFile& f : Files)
      if (f.Library && omf51::Upper(omf51::PathFromText(f.Name).filename().string()) == key) return;
    std::optional<TInputFile> lib = FindLibrary ? FindLibrary(name) : std::nullopt;
    if (!lib) {
      Warn(210, "LIBRARY NOT FOUND: " + name);
      return;
    }
    lib->Library = true;
    Files.push_back(std::move(*lib));
    // Keeps LinkedFromFile at one entry per file.
    LinkedFromFile.emplace_back();
  }

  // The public an external name refers to: the same spelling, else the one
  // public that differs only in letter case.
  const TPublic* FindPublic(const std::string& name) const {
    auto it = Publics.find(name);
    if (it != Publics.end()) return &it->second;
    auto up = PublicsUpper.find(omf51::Upper(name));
    // Two publics differing only in case make the match ambiguous, and the name stays unresolved.
    if (up != PublicsUpper.end() && up->second.size() == 1) return &Publics.at(up->second.front());
    return nullptr;
  }

  std::set<std::string> Unresolved() const {
    std::set<std::string> names;
    for (const TMod& mod : Mods)
      for (const omf51::TExternDef& e : mod.M->Externs)
        if (!FindPublic(e.Name)) names.insert(e.Name);
    return names;
  }

  void SelectModules() {
    // Per file, the indices of modules already taken from it as a library.
    LinkedFromFile.resize(Files.size());
    for (size_t f = 0; f < Files.size(); ++f) {
      if (Files[f].Library) continue;
      for (const TObjectModule& m : Files[f].Content.Modules) AddModule(m, Files[f].Name, false);
    }
    // Pull in library modules while they define what is still missing.
    for (bool changed = true; changed;) {
      changed = false;
      std::set<std::string> missing = Unresolved();
      std::set<std::string> missingUpper;
      // Matching also ignoring case agrees with FindPublic, which accepts a case-only match.
      for (const std::string& n : missing) missingUpper.insert(omf51::Upper(n));
      if (missing.empty()) break;
      for (size_t f = 0; f < Files.size(); ++f) {
        if (!Files[f].Library) continue;
        LinkedFromFile.resize(Files.size());
        const auto& modules = Files[f].Content.Modules;
        for (size_t k = 0; k < modules.size(); ++k) {
          if (LinkedFromFile[f].count(k)) continue;
          bool needed = false;
          for (const omf51::TSymbol& p : modules[k].Publics)
            if (missing.count(p.Name) || missingUpper.count(omf51::Upper(p.Name))) needed = true;
          if (!needed) continue;
          LinkedFromFile[f].insert(k);
          AddModule(modules[k], Files[f].Name, true);
          // A later module defining the same names is not needed any more.
          for (const omf51::TSymbol& p : modules[k].Publics) {
            // Example: once a module defining _crol_ is taken, a later library module also
            // defining _crol_ is not taken for it, which would otherwise give a duplicate public.
            missing.erase(p.Name);
            missingUpper.erase(omf51::Upper(p.Name));
          }
          changed = true;
        }
      }
    }
  }

  void ResolveExternals() {
    for (size_t i = 0; i < Mods.size(); ++i) {
      TMod& mod = Mods[i];
      // Sized for every external id a fixup can name; -1 stays for names left unresolved, which
      // Fix skips.
      mod.ExtTarget.assign(256, -1);
      for (const omf51::TExternDef& e : mod.M->Externs) {
        const TPublic* p = FindPublic(e.Name);
        if (!p) {
          Error(101, "UNRESOLVED EXTERNAL SYMBOL " + e.Name + " IN MODULE " + mod.M->Name);
          continue;
        }
        // Position of this public in PublicList; when not found it equals the size and the public
        // is appended, so each public appears once and its index never changes.
        mod.ExtTarget[e.Id] = static_cast<int>(
            std::find_if(PublicList.begin(), PublicList.end(), [&](const TPublic* q) { return q == p; }) -
            PublicList.begin());
        if (static_cast<size_t>(mod.ExtTarget[e.Id]) == PublicList.size()) PublicList.push_back(p);
        const TSpace ps = p->Sym->Space;
        // Only a warning; a Number on either side, or DATA against IDATA, counts as matching.
        if (e.Space != ps && e.Space != SpaceNumber && ps != SpaceNumber &&
            !((e.Space == SpaceData && ps == SpaceIData) || (e.Space == SpaceIData && ps == SpaceData)))
          Warn(202, "TYPE MISMATCH FOR " + e.Name + ": " + omf51::SpaceName(e.Space) + " IN MODULE " + mod.M->Name +
                        ", " + omf51::SpaceName(ps) + " IN MODULE " + Mods[p->Mod].M->Name);
      }
    }
  }

  // --- Segments -----------------------------------------------------------

  void CombineSegments() {
    for (size_t i = 0; i < Mods.size(); ++i) {
      TMod& mod = Mods[i];
      for (const omf51::TSegmentDef& s : mod.M->Segments) {
        // Segment id 0 holds absolute code and data: its range is only reserved, and Address reads
        // offsets in it as final addresses.
        if (s.Id == 0) {
          AbsoluteRanges.push_back({s.Type, s.Base, s.Size, omf51::RelAbsolute, "", mod.M->Name});
          continue;
        }
        mod.SegType[s.Id] = s.Type;
        // Unnamed segments never match, so each gets its own entry.
        auto it = std::find_if(Combined.begin(), Combined.end(),
                               [&](const TCombined& c) { return c.Name == s.Name && !s.Name.empty(); });
        // The mismatched part is left out, so its segment keeps no base and references to it are
        // reported later.
        if (it != Combined.end() && it->Type != s.Type) {
          Error(111, "SEGMENT " + s.Name + " HAS DIFFERENT TYPES IN MODULES");
          continue;
        }
        if (it == Combined.end() || s.Name.empty()) {
          TCombined c;
          c.Name = s.Name;
          c.Type = s.Type;
          c.Rel = s.Rel;
          Combined.push_back(std::move(c));
          it = Combined.end() - 1;
        }
        if (Strictness(s.Rel) > Strictness(it->Rel)) it->Rel = s.Rel;
        it->Parts.emplace_back(i, s.Id);
        // Parts are appended in module order, each starting where the previous one ended.
        it->PartOffset.push_back(it->Size);
        it->Size += s.Size;
      }
      // Segment-order names from all modules, first appearance first.
      for (const std::string& name : mod.M->SegmentOrder)
        if (std::find(Order.begin(), Order.end(), name) == Order.end()) Order.push_back(name);
      RegisterMask |= mod.M->RegisterMask;
    }
    // Register bank 0 is always reserved.
    RegisterMask |= 1;
  }

  // --- Locating -----------------------------------------------------------

  struct TSpaceMap {
    std::vector<bool> Used;
    explicit TSpaceMap(size_t n = 0) : Used(n, false) {}
    bool Free(uint32_t at, uint32_t size) const {
      // A range reaching past the map's end is never free; Mark instead clips at the end.
      if (at + size > Used.size()) return false;
      for (uint32_t k = 0; k < size; ++k)
        if (Used[at + k]) return false;
      return true;
    }
    void Mark(uint32_t at, uint32_t size) {
      for (uint32_t k = 0; k < size && at + k < Used.size(); ++k) Used[at + k] = true;
    }
  };

  static bool Fits(uint32_t at, uint32_t size, omf51::TRelType rel) {
    if (size == 0) return true;
    const uint32_t last = at + size - 1;
    switch (rel) {
      case omf51::RelPage:
        return at % 256 == 0;
      case omf51::RelInPage:
        // Example: InPage at 00F0H with 20H bytes ends at 010FH, in the next page, so it does not
        // fit; Page only checks the start.
        return at / 256 == last / 256;
      case omf51::RelInBlock:
        return at / 2048 == last / 2048;
      default:
        return true;
    }
  }

  // First free place of size bytes in [from, to) of a map.
  static int32_t FirstFit(const TSpaceMap& map, uint32_t from, uint32_t to, uint32_t size, omf51::TRelType rel) {
    // Scans upward one address at a time, so the lowest fitting address wins.
    if (size == 0) return static_cast<int32_t>(from);
    for (uint32_t at = from; at + size <= to; ++at)
      if (Fits(at, size, rel) && map.Free(at, size)) return static_cast<int32_t>(at);
    return -1;
  }

  // Bytes 20H-2FH and their bits are one storage: using a byte uses its bits
  // and using a bit keeps byte allocation out of its byte.
  void MarkRam(uint32_t at, uint32_t size) {
    RamMap.Mark(at, size);
    for (uint32_t a = at; a < at + size; ++a)
      if (a >= 0x20 && a < 0x30) BitMap.Mark((a - 0x20) * 8, 8);
  }
  void MarkBits(uint32_t at, uint32_t size) {
    BitMap.Mark(at, size);
    for (uint32_t b = at; b < at + size && b < 0x80; ++b) RamMap.Used[0x20 + b / 8] = true;
  }

  TSpaceMap& MapOf(TSpace space) {
    switch (space) {
      case SpaceCode:
        return CodeMap;
      case SpaceXData:
        return XDataMap;
      case SpaceBit:
        return BitMap;
      default:
        // DATA and IDATA share one map, as both are internal RAM.
        return RamMap;
    }
  }

  void Mark(TSpace space, uint32_t at, uint32_t size) {
    if (space == SpaceBit)
      MarkBits(at, size);
    else if (space == SpaceData || space == SpaceIData)
      MarkRam(at, size);
    else
      MapOf(space).Mark(at, size);
  }

  // The range a relocatable segment of this kind may take.
  std::pair<uint32_t, uint32_t> RangeOf(const TCombined& c) const {
    switch (c.Type) {
      case SpaceCode:
        return {Options.CodeStart, 0x10000};
      case SpaceXData:
        return {Options.XDataStart, 0x10000};
      case SpaceBit:
        return {0, 0x80};
      case SpaceData:
        // Bit-addressable DATA must lie in 20H-2FH; other DATA stays below 80H; IDATA may use all
        // of RamSize.
        if (c.Rel == omf51::RelBitAddressable) return {0x20, 0x30};
        return {Options.DataStart, 0x80};
      default:
        return {Options.IDataStart, Options.RamSize};
    }
  }

  void Place(TCombined& c, int32_t base) {
    c.Base = base;
    Mark(c.Type, static_cast<uint32_t>(base), c.Size);
  }

  void Overflow(const TCombined& c) {
    Error(107, std::string("ADDRESS SPACE OVERFLOW: SPACE ") + omf51::SpaceName(c.Type) + ", SEGMENT " + c.Name +
                   ", LENGTH " + Hex4(c.Size));
  }

  void Locate() {
    CodeMap = TSpaceMap(0x10000);
    XDataMap = TSpaceMap(0x10000);
    RamMap = TSpaceMap(Options.RamSize);
    BitMap = TSpaceMap(0x80);
    for (const TPlacedSegment& a : AbsoluteRanges) Mark(a.Space, a.Base, a.Size);
    // Bank b takes bytes b*8 to b*8+7: mask 0101B reserves 00H-07H and 10H-17H.
    for (int b = 0; b < 4; ++b)
      if (RegisterMask & (1 << b)) MarkRam(static_cast<uint32_t>(b * 8), 8);

    // Segments named by segment-order records: per space one block, in order.
    for (TSpace space : {SpaceBit, SpaceData, SpaceIData, SpaceXData, SpaceCode}) {
      std::vector<TCombined*> group;
      for (const std::string& name : Order)
        for (TCombined& c : Combined)
          if (c.Name == name && c.Type == space && c.Base < 0) group.push_back(&c);
      if (group.empty()) continue;
      uint32_t total = 0;
      for (TCombined* c : group) total += c->Size;
      auto [from, to] = RangeOf(*group.front());
      // The block is fitted as a whole with no alignment rule, in the range of its first member;
      // members' own relocation types are not checked.
      int32_t at = FirstFit(MapOf(space), from, to, total, omf51::RelUnit);
      if (at < 0) {
        Overflow(*group.front());
        // A failure here ends Locate at once, leaving later segments unplaced.
        return;
      }
      for (TCombined* c : group) {
        Place(*c, at);
        at += static_cast<int32_t>(c->Size);
      }
    }
    // Places each not-yet-placed segment the filter picks, in Combined order, at its lowest fit.
    auto placeAll = [&](auto pick) {
      for (TCombined& c : Combined) {
        if (c.Base >= 0 || !pick(c)) continue;
        auto [from, to] = RangeOf(c);
        int32_t at = FirstFit(MapOf(c.Type), from, to, c.Size, c.Rel);
        if (at < 0) {
          Overflow(c);
          continue;
        }
        Place(c, at);
      }
    };
    auto isStack = [](const TCombined& c) { return c.Type == SpaceIData && omf51::Upper(c.Name) == "?STACK"; };
    // The order matters: bits take their part of 20H-2FH before bytes do, bit-addressable DATA
    // comes before plain DATA, and DATA is placed before IDATA, which shares its map.
    placeAll([](const TCombined& c) { return c.Type == SpaceBit; });
    placeAll([](const TCombined& c) { return c.Type == SpaceData && c.Rel == omf51::RelBitAddressable; });
    placeAll([](const TCombined& c) { return c.Type == SpaceData; });
    placeAll([&](const TCombined& c) { return c.Type == SpaceIData && !isStack(c); });
    // The stack above everything else in internal RAM.
    for (TCombined& c : Combined) {
      if (!isStack(c) || c.Base >= 0) continue;
      uint32_t top = 0;
      for (uint32_t a = 0; a < Options.RamSize; ++a)
        if (RamMap.Used[a]) top = a + 1;
      if (top + c.Size > Options.RamSize) {
        Overflow(c);
        continue;
      }
      Place(c, static_cast<int32_t>(top));
    }
    placeAll([](const TCombined& c) { return c.Type == SpaceXData; });
    placeAll([](const TCombined& c) { return c.Type == SpaceCode; });

    for (const TCombined& c : Combined) {
      if (c.Base < 0) continue;
      for (size_t k = 0; k < c.Parts.size(); ++k) {
        auto [m, id] = c.Parts[k];
        // Every part of a placed segment gets its base; parts of unplaced ones stay -1.
        Mods[m].SegBase[id] = c.Base + static_cast<int32_t>(c.PartOffset[k]);
      }
    }
  }

  // --- Relocation ---------------------------------------------------------

  // The final address of offset in a module's segment; for a bit of a DATA
  // segment (bitOfData) the bit address of byte offset/8, bit offset%8.
  bool Address(const TMod& mod, uint8_t segId, uint32_t offset, bool bitOfData, uint32_t& out,
               std::string& problem) const {
    if (segId == 0) {
      out = offset;
      return true;
    }
    if (mod.SegBase[segId] < 0) {
      problem = "SEGMENT " + std::to_string(segId) + " OF MODULE " + mod.M->Name + " IS NOT DEFINED";
      return false;
    }
    const uint32_t base = static_cast<uint32_t>(mod.SegBase[segId]);
    // Example: a DATA segment at 22H, offset 0BH, is byte 23H bit 3, bit address 1BH.
    if (bitOfData && mod.SegType[segId] == SpaceData) {
      const uint32_t byte = base + offset / 8, bit = offset % 8;
      if (byte >= 0x20 && byte < 0x30) {
        out = (byte - 0x20) * 8 + bit;
        return true;
      }
      // Bit-addressable SFRs, at multiples of 8 from 80H up, have bit address byte plus bit: 98H
      // bit 1 is 99H.
      if (byte >= 0x80 && byte <= 0xFF && byte % 8 == 0) {
        out = byte + bit;
        return true;
      }
      problem = "BIT OF BYTE " + Hex4(byte) + " IS NOT BIT-ADDRESSABLE";
      return false;
    }
    out = (base + offset) & 0xFFFF;
    return true;
  }

  bool SymbolAddress(const TMod& mod, const omf51::TSymbol& s, uint32_t& out, std::string& problem) const {
    // Number symbols are plain values; only bit symbols ask for a bit address.
    if (s.Space == SpaceNumber) {
      out = s.Offset;
      return true;
    }
    return Address(mod, s.SegId, s.Offset, s.Space == SpaceBit, out, problem);
  }

  void Relocate() {
    // Owner holds the index of the module that wrote each code byte, -1 where none has.
    Owner.assign(0x10000, -1);
    Image.assign(0x10000, 0);
    // One list per module of located content in body order; WriteOmf, which runs only with no
    // errors, pairs these with Content items by counting.
    Located.resize(Mods.size());
    for (size_t i = 0; i < Mods.size(); ++i) {
      const TMod& mod = Mods[i];
      auto& items = Located[i];
      for (const TBodyItem& item : mod.M->Body) {
        if (item.Kind != TBodyItem::Content) continue;
        std::string problem;
        uint32_t at = 0;
        // Content may lie only in CODE segments or the absolute segment.
        if (item.SegId != 0 && mod.SegType[item.SegId] != SpaceCode) {
          Error(112, "CODE IN A NON-CODE SEGMENT IN MODULE " + mod.M->Name);
          continue;
        }
        if (!Address(mod, item.SegId, item.Offset, false, at, problem)) {
          Error(113, problem);
          continue;
        }
        std::string bytes = item.Bytes;
        // Fixups patch a copy before the bytes are checked and stored.
        for (const omf51::TFixup& f : item.Fixups) Fix(mod, f, at, bytes);
        // Address limits the start to 16 bits, but a long item can still run past FFFFH.
        if (at + bytes.size() > 0x10000) {
          Error(107, "CODE PASSES THE END OF MEMORY IN MODULE " + mod.M->Name);
          continue;
        }
        for (size_t k = 0; k < bytes.size(); ++k) {
          const uint32_t a = at + static_cast<uint32_t>(k);
          // Any byte already written, by any module including this one, ends the item with an
          // error; bytes before it stay stored.
          if (Owner[a] >= 0) {
            Error(108, "CODE OVERLAP AT " + Hex4(a) + ": MODULES " + Mods[static_cast<size_t>(Owner[a])].M->Name +
                           " AND " + mod.M->Name);
            break;
          }
          Owner[a] = static_cast<int>(i);
          Image[a] = static_cast<uint8_t>(bytes[k]);
        }
        items.push_back({at, std::move(bytes)});
      }
    }
  }

  void Fix(const TMod& mod, const omf51::TFixup& f, uint32_t at, std::string& bytes) {
    // Word and InBlock fixups patch two bytes, the others one.
    const size_t width = f.Ref == omf51::RefWord || f.Ref == omf51::RefInBlock ? 2 : 1;
    if (f.RefLoc + width > bytes.size()) {
      Error(114, "BAD FIXUP IN MODULE " + mod.M->Name);
      return;
    }
    uint32_t v = 0;
    std::string problem;
    std::string target;
    if (f.Block == omf51::IdExternal) {
      const int t = mod.ExtTarget[f.Id];
      if (t < 0) return;  // reported as unresolved
      const TPublic& p = *PublicList[static_cast<size_t>(t)];
      if (!SymbolAddress(Mods[p.Mod], *p.Sym, v, problem)) {
        Error(113, problem);
        return;
      }
      v = (v + f.Offset) & 0xFFFF;
      target = p.Sym->Name;
    } else {
      // A segment that is unplaced and also not defined by the module is an error here; a defined
      // but unplaced one is left to Address.
      if (f.Id != 0 && mod.SegBase[f.Id] < 0 && !mod.M->FindSegment(f.Id)) {
        Error(114, "FIXUP NAMES AN UNKNOWN SEGMENT IN MODULE " + mod.M->Name);
        return;
      }
      if (!Address(mod, f.Id, f.Offset, f.Ref == omf51::RefBit, v, problem)) {
        Error(113, problem);
        return;
      }
      target = Hex4(v);
    }
    // Absolute address of the patched byte, used in messages and for relative and block targets.
    const uint32_t a = at + f.RefLoc;
    auto range = [&](const std::string& what) {
      Error(121, what + " AT " + Hex4(a) + " IN MODULE " + mod.M->Name + " (TARGET " + target + ")");
    };
    auto& b0 = bytes[f.RefLoc];
    switch (f.Ref) {
      case omf51::RefLow:
        b0 = static_cast<char>(v & 0xFF);
        break;
      case omf51::RefHigh:
        b0 = static_cast<char>((v >> 8) & 0xFF);
        break;
      case omf51::RefByte:
        // Values from FF80H up count as negative bytes: FFF0H stores F0H with no error.
        if (v > 0xFF && v < 0xFF80) range("VALUE DOES NOT FIT IN A BYTE");
        b0 = static_cast<char>(v & 0xFF);
        break;
      case omf51::RefBit:
        if (v > 0xFF) range("BIT ADDRESS OUT OF RANGE");
        b0 = static_cast<char>(v & 0xFF);
        break;
      case omf51::RefRelative: {
        // Counted from the byte after the offset byte. Example: offset byte at 0105H and target
        // 0100H give -6, stored as FAH.
        const int32_t disp = static_cast<int32_t>(v) - static_cast<int32_t>(a + 1);
        if (disp < -128 || disp > 127) range("RELATIVE JUMP OUT OF RANGE");
        b0 = static_cast<char>(disp & 0xFF);
        break;
      }
      case omf51::RefWord:
        // High byte first.
        b0 = static_cast<char>((v >> 8) & 0xFF);
        bytes[f.RefLoc + 1] = static_cast<char>(v & 0xFF);
        break;
      case omf51::RefInBlock: {
        const uint32_t next = a + 2;
        // Target and the address after the two-byte instruction must share their top five bits.
        // Example: target 0534H puts 101B in opcode bits 7-5, so ACALL 11H becomes B1H, and 34H in
        // the next byte.
        if ((next & 0xF800) != (v & 0xF800)) range("AJMP/ACALL TARGET OUTSIDE ITS 2 KB BLOCK");
        b0 = static_cast<char>((static_cast<uint8_t>(b0) & 0x1F) | ((v >> 3) & 0xE0));
        bytes[f.RefLoc + 1] = static_cast<char>(v & 0xFF);
        break;
      }
      default:
        Error(114, "UNKNOWN FIXUP TYPE IN MODULE " + mod.M->Name);
        break;
    }
  }

  // --- Output -------------------------------------------------------------

  std::vector<omf51::TSymbol> LocatedSymbols(const TMod& mod, const std::vector<omf51::TSymbol>& list) {
    std::vector<omf51::TSymbol> out;
    for (const omf51::TSymbol& s : list) {
      uint32_t v = 0;
      std::string problem;
      // Symbols whose address cannot be computed are dropped without a message.
      if (!SymbolAddress(mod, s, v, problem)) continue;
      omf51::TSymbol o = s;
      o.SegId = 0;  // the entry's first byte: carried, not interpreted
      o.Offset = static_cast<uint16_t>(v);
      if (o.Name.size() > 32) o.Name.resize(32);
      out.push_back(std::move(o));
    }
    return out;
  }

  void WriteOmf() {
    using omf51::AppendRecord;
    using omf51::TRecordBuilder;
    std::string& out = Result.Omf;
    // The module name is the output's base name in upper case.
    const std::string name = omf51::Upper(omf51::BaseNameOf(omf51::PathFromText(Options.OutputName)));
    AppendRecord(out, omf51::rec::ModuleHeader, TRecordBuilder().String(name).Byte(omf51::trn::L51).Byte(0).Data());
    auto symbolRecord = [&](uint8_t type, uint8_t first, const std::vector<omf51::TSymbol>& list) {
      // Records of at most about 1000 bytes.
      TRecordBuilder b;
      b.Byte(first);
      bool any = false;
      for (const omf51::TSymbol& s : list) {
        TRecordBuilder e;
        e.Byte(s.SegId).Byte(s.Space).Word(s.Offset).Byte(s.Type).String(s.Name);
        // A new record is started before one would pass 1000 bytes; the first entry always goes
        // in, and an empty list writes nothing.
        if (any && b.Size() + e.Size() > 1000) {
          AppendRecord(out, type, b.Data());
          b = TRecordBuilder();
          b.Byte(first);
        }
        b.Bytes(e.Data());
        any = true;
      }
      if (any) AppendRecord(out, type, b.Data());
    };
    for (size_t i = 0; i < Mods.size(); ++i) {
      const TMod& mod = Mods[i];
      const TObjectModule& m = *mod.M;
      AppendRecord(out, omf51::rec::ScopeDef, TRecordBuilder().Byte(omf51::BlkBeginModule).String(m.Name).Data());
      // Source name written only for modules from plain inputs whose source the callback says
      // exists.
      if (!mod.FromLibrary && !m.SourceName.empty() && SourceExists && SourceExists(m.SourceName))
        AppendRecord(out, omf51::rec::SourceName,
                     TRecordBuilder().Byte(m.Translator).Byte(0).Byte(0).String(m.SourceName).Data());
      bool bodyPublics = false;
      for (const TBodyItem& item : m.Body)
        if (item.Kind == TBodyItem::Symbols && item.Def == omf51::DefPublics) bodyPublics = true;
      // Publics from the module's list are written only when its body has no publics block of its
      // own, so they are not written twice.
      if (!bodyPublics && Options.Publics && !m.Publics.empty())
        symbolRecord(omf51::rec::DebugItems, omf51::DefPublics, LocatedSymbols(mod, m.Publics));
      size_t content = 0;
      TListingFix fix;
      bool relocatableLines = false;
      for (const TBodyItem& item : m.Body) {
        switch (item.Kind) {
          case TBodyItem::Scope:
            // The linker writes its own begin and end records around each module.
            if (item.Block == omf51::BlkBeginModule || item.Block == omf51::BlkEndModule) break;
            AppendRecord(out, omf51::rec::ScopeDef, TRecordBuilder().Byte(item.Block).String(item.Name).Data());
            break;
          case TBodyItem::Content: {
            // content counts Content items in body order, the order in which Relocate filled
            // Located[i].
            const auto& [at, bytes] = Located[i][content++];
            // Content records carry at most 255 bytes each, every piece with its own address.
            for (size_t k = 0; k < bytes.size(); k += 255) {
              const std::string piece = bytes.substr(k, 255);
              AppendRecord(out, omf51::rec::Content,
                           TRecordBuilder().Byte(0).Word(static_cast<uint16_t>(at + k)).Bytes(piece).Data());
            }
            break;
          }
          case TBodyItem::Symbols:
            if (item.Def == omf51::DefPublics ? !Options.Publics : !Options.Symbols) break;
            symbolRecord(omf51::rec::DebugItems, item.Def, LocatedSymbols(mod, item.SymbolList));
            break;
          case TBodyItem::ScopeSymbols:
            if (!Options.Symbols) break;
            symbolRecord(omf51::rec::ScopeSymbols, 0, LocatedSymbols(mod, item.SymbolList));
            break;
          case TBodyItem::Lines: {
            TRecordBuilder b;
            b.Byte(omf51::DefLines);
            for (const omf51::TLine& l : item.LineList) {
              uint32_t v = 0;
              std::string problem;
              if (!Address(mod, l.SegId, l.Offset, false, v, problem)) continue;
              if (l.SegId != 0) relocatableLines = true;
              // Addresses are collected for the listing fix even when line records are not
              // written.
              fix.Addresses[l.Line] = static_cast<uint16_t>(v);
              // Each line entry takes five bytes.
              if (b.Size() + 5 > 1000) {
                if (Options.Lines) AppendRecord(out, omf51::rec::DebugItems, b.Data());
                b = TRecordBuilder();
                b.Byte(omf51::DefLines);
              }
              b.Byte(0).Word(static_cast<uint16_t>(v)).Word(l.Line);
            }
            if (Options.Lines && b.Size() > 1) AppendRecord(out, omf51::rec::DebugItems, b.Data());
            break;
          }
        }
      }
      AppendRecord(out, omf51::rec::ScopeDef, TRecordBuilder().Byte(omf51::BlkEndModule).String(m.Name).Data());
      // Only A51 modules from plain inputs with lines in relocatable segments need their listing
      // fixed; lines in the absolute segment already hold final addresses.
      if (m.Translator == omf51::trn::A51 && !mod.FromLibrary && !m.SourceName.empty() && relocatableLines) {
        fix.ListingName = m.SourceName;
        Result.ListingFixes.push_back(std::move(fix));
      }
    }
    // The end record carries the register banks in use.
    AppendRecord(out, omf51::rec::ModuleEnd,
                 TRecordBuilder().String(name).Byte(0).Byte(0).Byte(RegisterMask).Byte(0).Data());
  }

  // --- Map ----------------------------------------------------------------

  void Line(const std::string& s) {
    Result.Map += s;
    // Map lines end in CR LF on every platform.
    Result.Map += "\r\n";
  }

  static std::string Pad(std::string s, size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
  }

  static const char* SpacePrefix(TSpace s) {
    // Indexed by the TSpace value, as is the titles array below, so both follow the enumerators'
    // order.
    static const char* const p[] = {"C:", "X:", "D:", "I:", "B:", "N:"};
    return s <= SpaceNumber ? p[s] : "?:";
  }

  void WriteMap() {
    Line("L51 LINKER/LOCATER");
    Line("INVOKED BY: " + Options.Invocation);
    Line("");
    Line("INPUT MODULES INCLUDED:");
    for (const TMod& mod : Mods) Line("  " + mod.FileName + " (" + mod.M->Name + ")");
    Line("");
    const std::string outName = omf51::Upper(omf51::BaseNameOf(omf51::PathFromText(Options.OutputName)));
    Line("LINK MAP OF MODULE:  " + Options.OutputName + " (" + outName + ")");
    Line("");
    Line("            TYPE    BASE      LENGTH    RELOCATION   SEGMENT NAME");
    Line("            -----------------------------------------------------");
    struct TRow {
      TSpace Space;
      uint32_t Base, Size;
      std::string Rel, Name;
    };
    std::vector<TRow> rows;
    for (int b = 0; b < 4; ++b)
      if (RegisterMask & (1 << b))
        rows.push_back(
            {SpaceData, static_cast<uint32_t>(b * 8), 8, "ABSOLUTE", "\"REG BANK " + std::to_string(b) + "\""});
    for (const TPlacedSegment& a : AbsoluteRanges)
      rows.push_back({a.Space, a.Base, a.Size, "ABSOLUTE", "(" + a.Module + ")"});
    for (const TCombined& c : Combined)
      rows.push_back({c.Type, c.Base < 0 ? 0u : static_cast<uint32_t>(c.Base), c.Size, omf51::RelTypeName(c.Rel),
                      c.Base < 0 ? c.Name + " (NOT LOCATED)" : c.Name});
    const char* titles[] = {"C O D E   M E M O R Y", "X D A T A   M E M O R Y", "D A T A   M E M O R Y",
                            "I D A T A   M E M O R Y", "B I T   S P A C E"};
    for (TSpace space : {SpaceBit, SpaceData, SpaceIData, SpaceXData, SpaceCode}) {
      std::vector<TRow> list;
      for (const TRow& r : rows)
        if (r.Space == space) list.push_back(r);
      if (list.empty()) continue;
      // Each space is listed by base, bits first and code last.
      std::sort(list.begin(), list.end(), [](const TRow& a, const TRow& b) { return a.Base < b.Base; });
      Line("");
      Line(std::string("            * * * * * * *   ") + titles[space] + "   * * * * * * *");
      for (const TRow& r : list) {
        // Bank rows are told apart by their quoted name and typed REG.
        std::string type = space == SpaceData && r.Name.rfind("\"REG", 0) == 0 ? "REG" : omf51::SpaceName(space);
        Line("            " + Pad(type, 8) + Pad(Hex4(r.Base), 10) + Pad(Hex4(r.Size), 10) + Pad(r.Rel, 13) + r.Name);
      }
    }
    Line("");
    // Sizes and symbols need the maps and the code image, which are complete only when no step
    // failed.
    if (Result.Errors == 0) {
      auto used = [](const TSpaceMap& map) {
        return static_cast<uint32_t>(std::count(map.Used.begin(), map.Used.end(), true));
      };
      uint32_t codeSize = 0;
      // Code size counts bytes written into the image, not segment lengths.
      for (int o : Owner)
        if (o >= 0) ++codeSize;
      // Internal RAM counts whole bytes; bits are shown as bytes and bits.
      Line("PROGRAM SIZE: DATA=" + std::to_string(used(RamMap)) + " BYTE(S) (" + std::to_string(used(BitMap)) +
           " BIT(S) IN 20H-2FH)  XDATA=" + std::to_string(used(XDataMap)) +
           " BYTE(S)  CODE=" + std::to_string(codeSize) + " BYTE(S)");
      Line("");
      SymbolMap(outName);
    }
    // Diagnostics follow in the order reported: control warnings, then each step's.
    for (const TLinkDiagnostic& d : Result.Diagnostics)
      Line(std::string(d.Warning ? "*** WARNING L" : "*** ERROR L") + std::to_string(d.Code) + ": " + d.Text);
    if (!Result.Diagnostics.empty()) Line("");
    if (Result.Warnings)
      Line("LINK/LOCATE RUN COMPLETE.  " + std::to_string(Result.Warnings) + " WARNING(S),  " +
           std::to_string(Result.Errors) + " ERROR(S)");
    else
      Line("LINK/LOCATE RUN COMPLETE.  " + std::to_string(Result.Errors) + " ERROR(S)");
  }

  void SymbolMap(const std::string& outName) {
    Line("SYMBOL TABLE OF MODULE:  " + Options.OutputName + " (" + outName + ")");
    Line("");
    Line("            VALUE           TYPE          NAME");
    Line("            ----------------------------------");
    for (const TMod& mod : Mods) {
      Line("");
      Line("            -------         MODULE        " + mod.M->Name);
      std::set<std::string> publicNames;
      // Locals already listed as publics are not repeated.
      for (const omf51::TSymbol& p : mod.M->Publics) publicNames.insert(p.Name);
      std::vector<std::pair<uint32_t, std::string>> rows;
      auto add = [&](const omf51::TSymbol& s, const char* kind) {
        uint32_t v = 0;
        std::string problem;
        if (!SymbolAddress(mod, s, v, problem)) return;
        char buf[16];
        // Example: a CODE symbol at 0100H prints as C:0100H.
        std::snprintf(buf, sizeof buf, "%s%04XH", SpacePrefix(s.Space), v & 0xFFFF);
        rows.emplace_back(v, "            " + Pad(buf, 16) + Pad(kind, 14) + s.Name);
      };
      for (const omf51::TSymbol& p : mod.M->Publics) add(p, "PUBLIC");
      for (const TBodyItem& item : mod.M->Body) {
        if (item.Kind == TBodyItem::Symbols && item.Def == omf51::DefLocals)
          for (const omf51::TSymbol& s : item.SymbolList)
            if (!publicNames.count(s.Name)) add(s, "SYMBOL");
        if (item.Kind == TBodyItem::Scope && item.Block == omf51::BlkBeginProc)
          rows.emplace_back(0x10000, "            -------         PROC          " + item.Name);
      }
      for (const auto& r : rows) Line(r.second);
      Line("            -------         ENDMOD        " + mod.M->Name);
    }
    Line("");
  }

  const TLinkOptions& Options;
  // Held by reference: the caller's options and callbacks must outlive the linker, as they do
  // within Link.
  const TLibraryFinder& FindLibrary;
  const TSourceChecker& SourceExists;
  // A deque, so appending libraries keeps the modules' addresses that Mods and Publics point into.
  std::deque<TInputFile> Files;
  std::vector<std::set<size_t>> LinkedFromFile;
  std::set<std::string> Requested;
  std::vector<TMod> Mods;
  std::map<std::string, TPublic> Publics;
  std::map<std::string, std::vector<std::string>> PublicsUpper;
  // Publics referenced by externals, in first-use order; ExtTarget entries index it.
  std::vector<const TPublic*> PublicList;
  std::vector<TCombined> Combined;
  std::vector<TPlacedSegment> AbsoluteRanges;
  std::vector<std::string> Order;
  // Bit b set means register bank b is used.
  uint8_t RegisterMask = 0;
  TSpaceMap CodeMap, XDataMap, RamMap, BitMap;
  std::vector<int> Owner;
  std::vector<uint8_t> Image;
  std::vector<std::vector<std::pair<uint32_t, std::string>>> Located;
  TLinkResult Result;
};

}  // namespace

TLinkResult Link(std::vector<TInputFile> inputs, const TLinkOptions& options, const TLibraryFinder& findLibrary,
                 const TSourceChecker& sourceExists) {
  // The linker exists only for this call, so the referenced options and callbacks outlive it.
  return TLinker(std::move(inputs), options, findLibrary, sourceExists).Run();
}

}  // namespace wb51::l51
