/*
 * Rewrites the object module A51 produced from translated C into a C51 module. TRewriter looks up
 * the labels among A51's debug symbols in the marker table of in_.Asm, which must be set, and
 * turns them into C line numbers, function starts and variable places. Run then calls
 * BuildFunctions, BuildSymbols and SplitContent in that order, because each reads state the step
 * before filled in. It assembles a body of module scope, typed symbols, module-level content, one
 * procedure scope per function holding its code, and line numbers. ModuleSizes separately totals
 * segment sizes per address space for the listing.
 */
#include "CModule.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <tuple>

namespace wb51::c51 {

namespace {

using omf51::TBodyItem;

// Marker keys are looked up by the upper-cased symbol name, so a label matches whatever its case
// in the object.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A location as a segment id and an offset inside that segment.
struct TPlace {
  uint8_t SegId = 0;
  uint16_t Offset = 0;
};

struct TFunction {
  std::string Name;
  TPlace Begin;
  uint32_t End = 0;  // first offset after the function in its segment
  std::vector<omf51::TSymbol> Symbols;
  std::vector<TBodyItem> Pieces;
};

// Maps the region number given by cdb::Region to an OMF space; any number above 4 becomes
// SpaceNumber.
omf51::TSpace SpaceOf(uint8_t region) {
  switch (region) {
    case 0:
      return omf51::SpaceCode;
    case 1:
      return omf51::SpaceXData;
    case 2:
      return omf51::SpaceData;
    case 3:
      return omf51::SpaceIData;
    case 4:
      return omf51::SpaceBit;
    default:
      return omf51::SpaceNumber;
  }
}

class TRewriter {
 public:
  TRewriter(omf51::TObjectModule object, const TCModuleInput& in) : obj_(std::move(object)), in_(in) {}

  omf51::TObjectModule Run() {
    CollectMarkers();
    BuildFunctions();
    std::vector<omf51::TSymbol> publics, locals;
    BuildSymbols(publics, locals);
    std::vector<TBodyItem> modulePieces = SplitContent();

    omf51::TObjectModule m;
    m.Name = obj_.Name;
    m.Translator = omf51::trn::C51;
    m.Segments = obj_.Segments;
    m.Externs = obj_.Externs;
    m.Publics = obj_.Publics;
    m.SourceName = in_.SourceName;
    m.LibraryRequests.push_back(RuntimeLibrary);
    m.SegmentOrder = {startup::StartSegment, startup::InitSegment, startup::EndSegment};
    m.RegisterMask = obj_.RegisterMask;
    m.Body.push_back(TBodyItem::MakeScope(omf51::BlkBeginModule, m.Name));
    // Typed symbols are written only with WithDebug; line numbers below also need WithLines.
    if (in_.WithDebug && !publics.empty()) m.Body.push_back(TBodyItem::MakeSymbols(omf51::DefPublics, publics));
    if (in_.WithDebug && !locals.empty()) m.Body.push_back(TBodyItem::MakeSymbols(omf51::DefLocals, locals));
    for (TBodyItem& p : modulePieces) m.Body.push_back(std::move(p));
    // functions_ is ordered by segment id, then by start offset, as sorted in BuildFunctions.
    for (TFunction& f : functions_) {
      m.Body.push_back(TBodyItem::MakeScope(omf51::BlkBeginProc, f.Name));
      if (in_.WithDebug && !f.Symbols.empty()) m.Body.push_back(TBodyItem::MakeScopeSymbols(f.Symbols));
      for (TBodyItem& p : f.Pieces) m.Body.push_back(std::move(p));
      m.Body.push_back(TBodyItem::MakeScope(omf51::BlkEndProc, f.Name));
    }
    if (in_.WithDebug && in_.WithLines && !lines_.empty()) m.Body.push_back(TBodyItem::MakeLines(lines_));
    m.Body.push_back(TBodyItem::MakeScope(omf51::BlkEndModule, m.Name));
    return m;
  }

 private:
  // Where A51 put each marker label.
  void CollectMarkers() {
    // Only Symbols items of A51's body are scanned, and only names found in the marker table
    // count.
    for (const TBodyItem& item : obj_.Body) {
      if (item.Kind != TBodyItem::Symbols) continue;
      for (const omf51::TSymbol& s : item.SymbolList) {
        auto it = in_.Asm->Markers.find(Upper(s.Name));
        if (it == in_.Asm->Markers.end()) continue;
        const TMarker& mk = it->second;
        TPlace place{s.SegId, s.Offset};
        switch (mk.Kind) {
          case TMarker::Line:
            lineMarks_.push_back({place, mk.CLine});
            break;
          case TMarker::FuncBegin:
            funcBegins_.push_back({mk.Function, place});
            break;
          // End markers are not used: a function ends where the next one in its segment begins.
          case TMarker::FuncEnd:
            break;
          case TMarker::Symbol:
            // A key seen twice keeps the later place.
            symbolPlaces_[mk.Key] = place;
            break;
        }
      }
    }
    std::sort(lineMarks_.begin(), lineMarks_.end(), [](const auto& a, const auto& b) {
      return std::tie(a.first.SegId, a.first.Offset, a.second) < std::tie(b.first.SegId, b.first.Offset, b.second);
    });
    for (const auto& [place, line] : lineMarks_) {
      if (!lines_.empty() && lines_.back().SegId == place.SegId && lines_.back().Offset == place.Offset &&
          lines_.back().Line == line)
        continue;
      // The C line is narrowed to 16 bits, so lines above 65535 wrap.
      lines_.push_back({place.SegId, place.Offset, static_cast<uint16_t>(line)});
    }
  }

  uint32_t SegmentSize(uint8_t id) const {
    for (const omf51::TSegmentDef& s : obj_.Segments)
      if (s.Id == id) return s.Size;
    // An unknown segment counts as a whole 64K space, so its last function reaches to the end of
    // it.
    return 0x10000;
  }

  void BuildFunctions() {
    std::sort(funcBegins_.begin(), funcBegins_.end(), [](const auto& a, const auto& b) {
      return std::tie(a.second.SegId, a.second.Offset) < std::tie(b.second.SegId, b.second.Offset);
    });
    for (size_t i = 0; i < funcBegins_.size(); ++i) {
      TFunction f;
      f.Name = funcBegins_[i].first;
      f.Begin = funcBegins_[i].second;
      // Example: starts f at (1, 0), g at (1, 20H) and h at (2, 0) give f the range 0..20H. g ends
      // at segment 1's size and h at segment 2's size.
      bool nextInSame = i + 1 < funcBegins_.size() && funcBegins_[i + 1].second.SegId == f.Begin.SegId;
      f.End = nextInSame ? funcBegins_[i + 1].second.Offset : SegmentSize(f.Begin.SegId);
      functions_.push_back(std::move(f));
    }
  }

  // The first function with that name, or null when there is none.
  TFunction* FunctionNamed(const std::string& name) {
    for (TFunction& f : functions_)
      if (f.Name == name) return &f;
    return nullptr;
  }

  // The C variables and functions with their types and places.
  void BuildSymbols(std::vector<omf51::TSymbol>& publics, std::vector<omf51::TSymbol>& locals) {
    // A function's label is local only when SDCC's records list it with scope 'F'; without those
    // records every function is public.
    for (const TFunction& f : functions_) {
      omf51::TSymbol s;
      s.SegId = f.Begin.SegId;
      s.Offset = f.Begin.Offset;
      s.Space = omf51::SpaceCode;
      s.Type = omf51::dtype::Label;
      s.Name = f.Name;
      bool isStatic = false;
      if (in_.Debug)
        for (const cdb::TSymbol& d : in_.Debug->Functions)
          if (d.Name == f.Name && d.Scope == 'F') isStatic = true;
      (isStatic ? locals : publics).push_back(s);
    }
    // Without SDCC's records, only the function labels above are emitted.
    if (!in_.Debug) return;
    std::map<std::string, uint32_t> absolutes;
    // Absolute addresses share the keys of SDCC's symbols; a key given twice keeps the later
    // value.
    for (const TAbsoluteSymbol& a : in_.Asm->Absolutes) absolutes[a.Key] = a.Value;
    for (const cdb::TSymbol& d : in_.Debug->Symbols) {
      // Entries with type code 0 whose type chain holds "DF" are the functions, already handled
      // above.
      if (cdb::TypeCode(d.TypeChain) == 0 && d.TypeChain.find("DF") != std::string::npos) continue;  // functions
      std::optional<uint8_t> region = cdb::Region(d.Space);
      if (!region) continue;
      omf51::TSymbol s;
      s.Name = d.Name;
      s.Type = cdb::TypeCode(d.TypeChain);
      s.Space = SpaceOf(*region);
      // A place comes first from a marker label, then from an absolute address, then from a
      // register; a symbol with none of these is skipped.
      if (auto p = symbolPlaces_.find(d.Key); p != symbolPlaces_.end()) {
        s.SegId = p->second.SegId;
        s.Offset = p->second.Offset;
      } else if (auto a = absolutes.find(d.Key); a != absolutes.end()) {
        s.SegId = 0;
        s.Offset = static_cast<uint16_t>(a->second);
        // An sfr16 (0CBCAH: high byte at CBH, low at CAH) is read from its low byte.
        if (d.Space == 'I') s.Offset &= 0xFF;
      } else if (d.Space == 'R') {
        // A local register variable uses its function's bank when that is above 0, else the
        // module's default bank.
        int bank = in_.RegisterBank;
        for (const cdb::TSymbol& f : in_.Debug->Functions)
          if (f.Name == d.Function && f.RegisterBank > 0) bank = f.RegisterBank;
        std::optional<uint16_t> address = cdb::RegisterAddress(d, bank);
        if (!address) continue;
        s.SegId = 0;
        s.Offset = *address;
      } else {
        continue;  // declared here, defined elsewhere
      }
      // Scope 'L' symbols go into their function's scope and are dropped when no function has that
      // name. Scope 'G' is public, and any other scope is module-local.
      if (d.Scope == 'L') {
        if (TFunction* f = FunctionNamed(d.Function)) f->Symbols.push_back(std::move(s));
      } else {
        (d.Scope == 'G' ? publics : locals).push_back(std::move(s));
      }
    }
  }

  // The code and data of the module, cut at the start of every function so
  // that each function's code sits in its own scope.
  std::vector<TBodyItem> SplitContent() {
    std::vector<TBodyItem> modulePieces;
    for (TBodyItem& item : obj_.Body) {
      if (item.Kind != TBodyItem::Content) continue;
      std::vector<uint32_t> cuts;
      // last is one past the item's final byte.
      const uint32_t first = item.Offset, last = item.Offset + static_cast<uint32_t>(item.Bytes.size());
      for (const TFunction& f : functions_)
        if (f.Begin.SegId == item.SegId && f.Begin.Offset > first && f.Begin.Offset < last)
          cuts.push_back(f.Begin.Offset);
      std::sort(cuts.begin(), cuts.end());
      // last closes the final piece.
      cuts.push_back(last);
      uint32_t from = first;
      for (uint32_t to : cuts) {
        // Skips empty ranges, such as two functions starting at one offset.
        if (to <= from) continue;
        TBodyItem piece;
        piece.Kind = TBodyItem::Content;
        piece.SegId = item.SegId;
        piece.Offset = static_cast<uint16_t>(from);
        // Example: an item at 10H with 30H bytes and a function starting at 28H gives cuts {28H,
        // 40H}. The pieces are 10H..28H and 28H..40H, each 18H bytes.
        piece.Bytes = item.Bytes.substr(from - first, to - from);
        for (const omf51::TFixup& fx : item.Fixups) {
          // Each fixup goes to the piece holding its RefLoc, with RefLoc rebased from the item's
          // start to the piece's start.
          if (fx.RefLoc < from - first || fx.RefLoc >= to - first) continue;
          omf51::TFixup moved = fx;
          moved.RefLoc = static_cast<uint16_t>(fx.RefLoc - (from - first));
          piece.Fixups.push_back(moved);
        }
        TFunction* owner = nullptr;
        // The owner is the last function whose range holds the piece's start; a piece outside
        // every function stays at module level.
        for (TFunction& f : functions_)
          if (f.Begin.SegId == item.SegId && from >= f.Begin.Offset && from < f.End) owner = &f;
        (owner ? owner->Pieces : modulePieces).push_back(std::move(piece));
        from = to;
      }
    }
    return modulePieces;
  }

  omf51::TObjectModule obj_;
  const TCModuleInput& in_;
  std::vector<std::pair<TPlace, int>> lineMarks_;
  std::vector<std::pair<std::string, TPlace>> funcBegins_;
  std::map<std::string, TPlace> symbolPlaces_;
  std::vector<TFunction> functions_;
  std::vector<omf51::TLine> lines_;
};

}  // namespace

omf51::TObjectModule MakeCModule(omf51::TObjectModule object, const TCModuleInput& in) {
  // The rewriter keeps a reference to in, so in must outlive this call only.
  return TRewriter(std::move(object), in).Run();
}

TModuleSizes ModuleSizes(const omf51::TObjectModule& module) {
  TModuleSizes sizes;
  for (const omf51::TSegmentDef& s : module.Segments) {
    const std::string& n = s.Name;
    switch (s.Type) {
      case omf51::SpaceCode:
        (n.rfind("?CO?", 0) == 0 || n.rfind("?XN?", 0) == 0 ? sizes.Const : sizes.Code) += s.Size;
        break;
      case omf51::SpaceXData:
        sizes.XData += s.Size;
        break;
      case omf51::SpaceData:
        sizes.Data += s.Size;
        break;
      case omf51::SpaceIData:
        sizes.IData += s.Size;
        break;
      case omf51::SpaceBit:
        sizes.Bits += s.Size;
        break;
      // Segments of any other space add to no size.
      default:
        break;
    }
  }
  return sizes;
}

}  // namespace wb51::c51
