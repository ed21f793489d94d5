#pragma once
// Relocatable OMF-51 object modules as the bundled assembler, compiler and
// linker exchange them (docs/toolchain.md): segment definitions, externals,
// publics, source name, library requests, segment order, the module body
// (scopes, code with its fixups, symbols, line numbers) and the register
// bank mask of the module end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "omf51/OmfRecords.h"

namespace wb51::omf51 {

// Memory spaces (segment types, symbol spaces).
enum TSpace : uint8_t { SpaceCode = 0, SpaceXData = 1, SpaceData = 2, SpaceIData = 3, SpaceBit = 4, SpaceNumber = 5 };
const char* SpaceName(TSpace space);  // "CODE", "XDATA", "DATA", "IDATA", "BIT", "NUMBER"

// Relocation types of relocatable segments.
enum TRelType : uint8_t {
  RelAbsolute = 0,
  RelUnit = 1,
  RelBitAddressable = 2,
  RelInPage = 3,
  RelInBlock = 4,
  RelPage = 5,
};
const char* RelTypeName(TRelType rel);  // "ABSOLUTE", "UNIT", "BITADDRESSABLE", ...

// Fixup kinds.
enum TRefType : uint8_t {
  RefLow = 0,
  RefByte = 1,
  RefRelative = 2,
  RefHigh = 3,
  RefWord = 4,
  RefInBlock = 5,
  RefBit = 6
};
// Fixup operand: a segment of the module (SEG ID; 0 = absolute) or an external (EXT ID).
enum TIdBlock : uint8_t { IdSegment = 0, IdExternal = 2 };
// Scope definition block types.
enum TBlockType : uint8_t { BlkBeginModule, BlkBeginDo, BlkBeginProc, BlkEndModule, BlkEndDo, BlkEndProc };
// Debug item definition types.
enum TDefType : uint8_t { DefLocals = 0, DefPublics = 1, DefSegments = 2, DefLines = 3 };

// Debug data types (the workbench's type codes).
namespace dtype {
constexpr uint8_t Label = 0, Bit = 1, Char = 2, Byte = 3, Int = 4, Word = 5, Long = 6, DWord = 7, Float = 8, None = 9,
                  CodeLabel = 10, GenericPointer = 11;
}

// A relocatable segment (Id 1..255), or a range of an absolute segment
// (Id 0, Rel RelAbsolute, Base its address: a bit address for BIT) that
// the module occupies, so the linker keeps other segments out of it.
struct TSegmentDef {
  uint8_t Id = 0;
  TSpace Type = SpaceCode;
  TRelType Rel = RelUnit;
  uint16_t Base = 0;
  uint32_t Size = 0;  // at most FFFFH
  std::string Name;
};

struct TExternDef {
  uint8_t Id = 0;  // 0..255
  TSpace Space = SpaceCode;
  std::string Name;
};

// A symbol: a public, a debug symbol of the module or of a scope. SegId 0:
// Offset is the final address (the value for numbers).
struct TSymbol {
  uint8_t SegId = 0;
  TSpace Space = SpaceCode;
  uint16_t Offset = 0;
  uint8_t Type = dtype::None;
  std::string Name;
};

struct TFixup {
  uint16_t RefLoc = 0;  // offset of the patched byte in the content's bytes
  TRefType Ref = RefByte;
  TIdBlock Block = IdSegment;
  uint8_t Id = 0;
  uint16_t Offset = 0;  // added to the segment base or the external's address
};

struct TLine {
  uint8_t SegId = 0;
  uint16_t Offset = 0;
  uint16_t Line = 0;
};

// One piece of the module body, in file order.
struct TBodyItem {
  enum TKind : uint8_t { Scope, Content, Symbols, ScopeSymbols, Lines } Kind = Scope;
  // Scope
  TBlockType Block = BlkBeginModule;
  std::string Name;
  // Content (and its fixups)
  uint8_t SegId = 0;
  uint16_t Offset = 0;
  std::string Bytes;
  std::vector<TFixup> Fixups;
  // Symbols (DefLocals/DefPublics) and ScopeSymbols
  TDefType Def = DefLocals;
  std::vector<TSymbol> SymbolList;
  // Lines
  std::vector<TLine> LineList;

  static TBodyItem MakeScope(TBlockType block, std::string name);
  static TBodyItem MakeContent(uint8_t segId, uint16_t offset, std::string bytes, std::vector<TFixup> fixups = {});
  static TBodyItem MakeSymbols(TDefType def, std::vector<TSymbol> symbols);
  static TBodyItem MakeScopeSymbols(std::vector<TSymbol> symbols);
  static TBodyItem MakeLines(std::vector<TLine> lines);
};

struct TObjectModule {
  std::string Name;
  uint8_t Translator = trn::A51;
  std::vector<TSegmentDef> Segments;
  std::vector<TExternDef> Externs;
  std::vector<TSymbol> Publics;
  std::string SourceName;  // empty: no source-name record
  std::vector<std::string> LibraryRequests;
  std::vector<std::string> SegmentOrder;
  std::vector<TBodyItem> Body;
  uint8_t RegisterMask = 1;  // bit n: register bank n used

  const TSegmentDef* FindSegment(uint8_t id) const;
  const TExternDef* FindExtern(uint8_t id) const;
};

// The module as OMF-51 records. Lists too long for one record are spread
// over several records; a content item must fit in one record.
std::string WriteObjectModule(const TObjectModule& module);

// The modules of an object or library file, in file order.
struct TObjectFile {
  std::vector<TObjectModule> Modules;
  bool HasLibraryHeader = false;  // the file starts with a library header record
};
// Throws TFormatError for a file that is not a sequence of well-formed
// relocatable modules (message in English, for the linker's diagnostics).
TObjectFile ReadObjectFile(std::string_view bytes);

}  // namespace wb51::omf51
