/*
 * Converts TObjectModule values to and from OMF-51 record streams. WriteObjectModule emits a fixed
 * order: module header, segment, external and public lists, source name, library requests, segment
 * order, each body item, then the module end, with WriteList splitting long lists over records
 * that repeat a header prefix. ReadObjectFile walks records with TRecordReader and parses each
 * with a TCursor into the module opened by the last header. It attaches fixup records to the
 * content item just before them and skips library records between modules.
 */
#include "omf51/ObjectModule.h"

#include <functional>

namespace wb51::omf51 {

const char* SpaceName(TSpace space) {
  static const char* const names[] = {"CODE", "XDATA", "DATA", "IDATA", "BIT", "NUMBER"};
  // Spaces are read as a byte masked with 7, so 6 or 7 can occur; those return "?" instead of
  // indexing past the table.
  return space <= SpaceNumber ? names[space] : "?";
}

const char* RelTypeName(TRelType rel) {
  static const char* const names[] = {"ABSOLUTE", "UNIT", "BITADDRESSABLE", "INPAGE", "INBLOCK", "PAGE"};
  return rel <= RelPage ? names[rel] : "?";
}

TBodyItem TBodyItem::MakeScope(TBlockType block, std::string name) {
  TBodyItem item;
  item.Kind = Scope;
  item.Block = block;
  item.Name = std::move(name);
  return item;
}

TBodyItem TBodyItem::MakeContent(uint8_t segId, uint16_t offset, std::string bytes, std::vector<TFixup> fixups) {
  TBodyItem item;
  item.Kind = Content;
  item.SegId = segId;
  item.Offset = offset;
  item.Bytes = std::move(bytes);
  item.Fixups = std::move(fixups);
  return item;
}

TBodyItem TBodyItem::MakeSymbols(TDefType def, std::vector<TSymbol> symbols) {
  TBodyItem item;
  item.Kind = Symbols;
  item.Def = def;
  item.SymbolList = std::move(symbols);
  return item;
}

TBodyItem TBodyItem::MakeScopeSymbols(std::vector<TSymbol> symbols) {
  TBodyItem item;
  item.Kind = ScopeSymbols;
  item.SymbolList = std::move(symbols);
  return item;
}

TBodyItem TBodyItem::MakeLines(std::vector<TLine> lines) {
  TBodyItem item;
  item.Kind = Lines;
  item.LineList = std::move(lines);
  return item;
}

const TSegmentDef* TObjectModule::FindSegment(uint8_t id) const {
  for (const TSegmentDef& s : Segments)
    if (s.Id == id) return &s;
  return nullptr;
}

const TExternDef* TObjectModule::FindExtern(uint8_t id) const {
  for (const TExternDef& e : Externs)
    if (e.Id == id) return &e;
  return nullptr;
}

namespace {

// Records of entry lists stay well below the format's limit, as the
// classic tools kept them.
constexpr size_t ListRecordLimit = 1000;

// Writes entries into as many records as needed; header starts each record.
template <typename T>
void WriteList(std::string& out, uint8_t type, const std::string& header, const std::vector<T>& items,
               const std::function<void(TRecordBuilder&, const T&)>& entry) {
  TRecordBuilder b;
  b.Bytes(header);
  bool any = false;
  for (const T& item : items) {
    TRecordBuilder e;
    entry(e, item);
    // A record is split only once it holds an entry, so an oversized single entry still gets its
    // own record. Example: with 12-byte entries and no header, 83 entries fill 996 bytes and the
    // 84th (1008) starts a new record.
    if (any && b.Size() + e.Size() > ListRecordLimit) {
      AppendRecord(out, type, b.Data());
      b = TRecordBuilder();
      b.Bytes(header);
    }
    b.Bytes(e.Data());
    any = true;
  }
  // An empty list writes no record at all, not even a bare header.
  if (any) AppendRecord(out, type, b.Data());
}

void SymbolEntry(TRecordBuilder& b, const TSymbol& s) {
  b.Byte(s.SegId).Byte(s.Space).Word(s.Offset).Byte(s.Type).String(s.Name);
}

TSymbol ReadSymbolEntry(TCursor& c) {
  TSymbol s;
  s.SegId = c.Byte();
  // Only the low three bits carry the space; any higher bits of that byte are dropped on reading.
  s.Space = static_cast<TSpace>(c.Byte() & 7);
  s.Offset = c.Word();
  s.Type = c.Byte();
  s.Name = c.String();
  return s;
}

}  // namespace

std::string WriteObjectModule(const TObjectModule& m) {
  std::string out;
  // The byte after the translator is written as 0; ReadObjectFile reads only the name and, when
  // present, the translator.
  AppendRecord(out, rec::ModuleHeader, TRecordBuilder().String(m.Name).Byte(m.Translator).Byte(0).Data());
  WriteList<TSegmentDef>(out, rec::SegmentDefs, {}, m.Segments, [](TRecordBuilder& b, const TSegmentDef& s) {
    // Size is stored in 16 bits, which is why TSegmentDef keeps it at most FFFFH.
    b.Byte(s.Id).Byte(s.Type).Byte(s.Rel).Byte(0).Word(s.Base).Word(static_cast<uint16_t>(s.Size)).String(s.Name);
  });
  WriteList<TExternDef>(out, rec::ExternalDefs, {}, m.Externs, [](TRecordBuilder& b, const TExternDef& e) {
    b.Byte(IdExternal).Byte(e.Id).Byte(e.Space).Byte(0).String(e.Name);
  });
  WriteList<TSymbol>(out, rec::PublicDefs, {}, m.Publics, SymbolEntry);
  if (!m.SourceName.empty())
    AppendRecord(out, rec::SourceName, TRecordBuilder().Byte(m.Translator).Byte(0).Byte(0).String(m.SourceName).Data());
  for (const std::string& lib : m.LibraryRequests)
    AppendRecord(out, rec::LibraryRequest, TRecordBuilder().String(lib).Data());
  WriteList<std::string>(out, rec::SegmentOrder, {}, m.SegmentOrder,
                         [](TRecordBuilder& b, const std::string& s) { b.String(s); });

  for (const TBodyItem& item : m.Body) {
    switch (item.Kind) {
      case TBodyItem::Scope:
        AppendRecord(out, rec::ScopeDef, TRecordBuilder().Byte(item.Block).String(item.Name).Data());
        break;
      case TBodyItem::Content:
        // A content item is one record, so more than MaxRecordContent minus 3 bytes makes
        // AppendRecord throw; its fixup records follow immediately, which ReadObjectFile relies on
        // to attach them.
        AppendRecord(out, rec::Content, TRecordBuilder().Byte(item.SegId).Word(item.Offset).Bytes(item.Bytes).Data());
        WriteList<TFixup>(out, rec::Fixup, {}, item.Fixups, [](TRecordBuilder& b, const TFixup& f) {
          b.Word(f.RefLoc).Byte(f.Ref).Byte(f.Block).Byte(f.Id).Word(f.Offset);
        });
        break;
      case TBodyItem::Symbols:
        // The definition-type byte is the header of each split record, so every record of a long
        // symbol list stays self-describing.
        WriteList<TSymbol>(out, rec::DebugItems, std::string(1, static_cast<char>(item.Def)), item.SymbolList,
                           SymbolEntry);
        break;
      case TBodyItem::ScopeSymbols:
        // The zero header byte is skipped by the reader.
        WriteList<TSymbol>(out, rec::ScopeSymbols, std::string(1, '\0'), item.SymbolList, SymbolEntry);
        break;
      case TBodyItem::Lines:
        WriteList<TLine>(out, rec::DebugItems, std::string(1, static_cast<char>(DefLines)), item.LineList,
                         [](TRecordBuilder& b, const TLine& l) { b.Byte(l.SegId).Word(l.Offset).Word(l.Line); });
        break;
    }
  }
  AppendRecord(out, rec::ModuleEnd,
               TRecordBuilder().String(m.Name).Byte(0).Byte(0).Byte(m.RegisterMask).Byte(0).Data());
  return out;
}

TObjectFile ReadObjectFile(std::string_view bytes) {
  TObjectFile file;
  TRecordReader reader(bytes);
  TRecord r;
  TObjectModule* m = nullptr;
  bool first = true;
  while (reader.Next(r)) {
    TCursor c(r.Content);
    // Only the very first record sets HasLibraryHeader; a library header later in the file is just
    // skipped.
    if (first && r.Type == rec::LibHeader) file.HasLibraryHeader = true;
    first = false;
    // m is null between modules: only a module header opens one, library bookkeeping records are
    // ignored, anything else is an error.
    if (!m) {
      switch (r.Type) {
        case rec::ModuleHeader:
          file.Modules.emplace_back();
          // m points into Modules and stays valid because no module is appended until the module
          // end resets m to null.
          m = &file.Modules.back();
          m->Name = c.String();
          m->Translator = c.Left() ? c.Byte() : 0;
          break;
        case rec::LibHeader:
        case rec::LibModNames:
        case rec::LibModLocations:
        case rec::LibDictionary:
          break;
        default:
          throw TFormatError("record outside a module");
      }
      continue;
    }
    switch (r.Type) {
      case rec::ModuleHeader:
        throw TFormatError("module header inside a module");
      case rec::ModuleEnd:
        c.String();
        c.Byte();
        c.Byte();
        m->RegisterMask = c.Byte();
        m = nullptr;
        break;
      case rec::SegmentDefs:
        while (!c.AtEnd()) {
          TSegmentDef s;
          s.Id = c.Byte();
          s.Type = static_cast<TSpace>(c.Byte() & 7);
          s.Rel = static_cast<TRelType>(c.Byte());
          c.Byte();
          s.Base = c.Word();
          s.Size = c.Word();
          s.Name = c.String();
          m->Segments.push_back(std::move(s));
        }
        break;
      case rec::ExternalDefs:
        while (!c.AtEnd()) {
          TExternDef e;
          c.Byte();
          e.Id = c.Byte();
          e.Space = static_cast<TSpace>(c.Byte() & 7);
          c.Byte();
          e.Name = c.String();
          m->Externs.push_back(std::move(e));
        }
        break;
      case rec::PublicDefs:
        while (!c.AtEnd()) m->Publics.push_back(ReadSymbolEntry(c));
        break;
      case rec::SourceName:
        c.Byte();
        c.Byte();
        c.Byte();
        m->SourceName = c.String();
        break;
      case rec::LibraryRequest:
        m->LibraryRequests.push_back(c.String());
        break;
      case rec::SegmentOrder:
        while (!c.AtEnd()) m->SegmentOrder.push_back(c.String());
        break;
      case rec::ScopeDef: {
        uint8_t block = c.Byte();
        // Values above BlkEndProc are rejected here, so the cast to TBlockType below only sees
        // enumerated values.
        if (block > BlkEndProc) throw TFormatError("unknown scope block type");
        std::string name = c.Left() ? c.String() : std::string();
        m->Body.push_back(TBodyItem::MakeScope(static_cast<TBlockType>(block), std::move(name)));
        break;
      }
      case rec::Content: {
        uint8_t seg = c.Byte();
        uint16_t offset = c.Word();
        // The rest of the record after segment id and offset is the code; fixups start empty and
        // are filled by the fixup records that follow.
        m->Body.push_back(TBodyItem::MakeContent(seg, offset, std::string(c.Rest())));
        break;
      }
      case rec::Fixup: {
        // Fixups attach to the last body item, so a fixup record after anything but content is
        // rejected; consecutive fixup records all add to the same item, undoing WriteList's
        // splitting.
        if (m->Body.empty() || m->Body.back().Kind != TBodyItem::Content)
          throw TFormatError("fixup record without content before it");
        TBodyItem& content = m->Body.back();
        while (!c.AtEnd()) {
          TFixup f;
          f.RefLoc = c.Word();
          f.Ref = static_cast<TRefType>(c.Byte());
          f.Block = static_cast<TIdBlock>(c.Byte());
          f.Id = c.Byte();
          f.Offset = c.Word();
          content.Fixups.push_back(f);
        }
        break;
      }
      case rec::DebugItems: {
        uint8_t def = c.Byte();
        // Segment debug items (DefSegments) and unknown types are passed over without adding a
        // body item.
        if (def == DefLocals || def == DefPublics) {
          std::vector<TSymbol> list;
          while (!c.AtEnd()) list.push_back(ReadSymbolEntry(c));
          m->Body.push_back(TBodyItem::MakeSymbols(static_cast<TDefType>(def), std::move(list)));
        } else if (def == DefLines) {
          std::vector<TLine> list;
          while (!c.AtEnd()) {
            TLine l;
            l.SegId = c.Byte();
            l.Offset = c.Word();
            l.Line = c.Word();
            list.push_back(l);
          }
          m->Body.push_back(TBodyItem::MakeLines(std::move(list)));
        }
        break;
      }
      case rec::ScopeSymbols: {
        // The leading byte is skipped, matching the zero header WriteObjectModule writes.
        c.Byte();
        std::vector<TSymbol> list;
        while (!c.AtEnd()) list.push_back(ReadSymbolEntry(c));
        m->Body.push_back(TBodyItem::MakeScopeSymbols(std::move(list)));
        break;
      }
      default:
        break;  // records the tools do not use
    }
  }
  // Running out of records inside a module is an error, and so is a file with no module at all,
  // including an empty one.
  if (m) throw TFormatError("module without a module end record");
  if (file.Modules.empty()) throw TFormatError("no object module in the file");
  return file;
}

}  // namespace wb51::omf51
