#pragma once
// The debug-information model of the program last loaded into the target:
// its modules, their functions and do-blocks with code ranges, the symbols
// declared in each scope, and the line tables that map source lines to code
// addresses. TOmf is the root; it also loads program files (OMF-51 object
// modules, Intel HEX and raw binary images) into the target image.
//
// Texts taken from object and source files (names, source lines) are kept
// as the bytes found in the files (typically GBK); the GUI decodes them.
// FileName is UTF-8.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/LongIntList.h"
#include "objcode/LoadResult.h"

namespace wb51 {

class TCPU;
class IHost;

enum TSourceType : uint8_t {
  stNone = 0,  // no source
  stASM = 1,   // assembler module: source lines and line table come from its listing file
  stC = 2,     // C module: source lines from the C file, line table from the object's line records
};

// "ASM", "C", or an empty text for stNone.
const char* SourceTypeText(TSourceType type);

// Translator ids of object modules, as written in the module header and
// repeated in byte 0 of each module's source-name record of a linked file.
namespace translator {
constexpr uint8_t A51 = 0xFD;  // assembler: multi-byte data most significant byte first
constexpr uint8_t C51 = 0xC5;  // C through SDCC: multi-byte data least significant byte first
constexpr uint8_t L51 = 0xFF;  // linker output
}  // namespace translator

// One symbol; a plain record owned by the list that holds it.
struct TDefSymbolInfo {
  static constexpr size_t MaxNameLength = 32;

  uint8_t Attrib = 0;  // carried and displayed, not interpreted
  uint8_t Region = 0;  // memory space code (RegionName)
  uint16_t Addr = 0;   // address in that space; bit address for bits, the value for "const"
  uint8_t Type = 0;    // data type code (TypeName, TypeSize)
  std::string Name;    // at most MaxNameLength characters

  // Region 0, Type 0 or 10, a non-empty name not starting with '?'.
  bool IsCodeLabel() const;
};

// "code", "xdata", "data", "idata", "bit", "const"; nullptr for codes 6 and above.
const char* RegionName(uint8_t region);
// "Label", "Bit", "Char", ... "Void*"; nullptr for codes above 11.
const char* TypeName(uint8_t type);
// Size in bytes of a value of that type in target memory; 0 for unknown codes.
int TypeSize(uint8_t type);

using TSymbolList = std::vector<TDefSymbolInfo>;

// A function (procedure scope) or a do-block inside a function.
class TDefBlockInfo {
 public:
  TDefBlockInfo() = default;
  TDefBlockInfo(const TDefBlockInfo&) = delete;
  TDefBlockInfo& operator=(const TDefBlockInfo&) = delete;

  std::string Name;  // procedure name; empty for do-blocks
  uint16_t CodeBegin = 0xFFFF;
  uint16_t CodeEnd = 0;
  TSymbolList Symbols;
  // For a function: all its do-blocks, nested or not, in the order they
  // begin. For a do-block: always empty.
  std::vector<std::unique_ptr<TDefBlockInfo>> Blocks;

  void Clear();
  // CodeBegin <= address <= CodeEnd; a scope that received no code holds nothing.
  bool Holds(uint16_t address) const { return CodeBegin <= address && address <= CodeEnd; }
  // Widens the code range to include first..last.
  void Widen(uint16_t first, uint16_t last);
};

// One module of the program.
class TDefModuleInfo {
 public:
  TDefModuleInfo() = default;
  TDefModuleInfo(const TDefModuleInfo&) = delete;
  TDefModuleInfo& operator=(const TDefModuleInfo&) = delete;

  std::string Name;
  std::string SourceName;  // source or listing file named by the object
  uint16_t CodeBegin = 0xFFFF;
  uint16_t CodeEnd = 0;
  TSymbolList Symbols;
  // Entry i: code address of source line i + 1, or -1 when the line has no code.
  TLongIntList Lines;
  std::vector<std::unique_ptr<TDefBlockInfo>> Funcs;
  TSourceType SourceType = stNone;
  std::vector<std::string> SourceLines;  // entry i is line i + 1
  // Multi-byte variables of this module are stored least significant byte
  // first (C modules compiled through SDCC); otherwise most significant
  // byte first.
  bool LittleEndianData = false;

  void Clear();
  bool Holds(uint16_t address) const { return CodeBegin <= address && address <= CodeEnd; }
  void Widen(uint16_t first, uint16_t last);

  // Code address of a 1-based line, or -1 when the line has no code or lies
  // outside the line table.
  int32_t LineAddress(int line) const;
  // 1-based number of the first line whose address equals address, or 0.
  int LineOfAddress(uint16_t address) const;
};

// A place in the source: a module and a 1-based line number.
struct TSourcePos {
  const TDefModuleInfo* Module = nullptr;
  int Line = 0;
};

// The module and function around an address (either may be null).
struct TModuleFunc {
  const TDefModuleInfo* Module = nullptr;
  const TDefBlockInfo* Func = nullptr;
};

// A source or listing file could not be opened; ends the load at that
// point (LoadFile turns it into its result). what() is the user-facing
// message naming the file.
class TFileError : public std::runtime_error {
 public:
  TFileError(const std::string& message, std::string path) : std::runtime_error(message), Path(std::move(path)) {}
  std::string Path;
};

class TOmf {
 public:
  // The question a binary image's load asks: its load address.
  static constexpr const char* BinLoadAddressCaption = "输入装载地址";

  // A model without a target: lookups work, loaders throw std::logic_error.
  TOmf() = default;
  // The loaders write Code and PC of cpu, send code through cpu.Writer
  // (when set) and ask and tell the user through host.
  TOmf(TCPU& cpu, IHost& host) : Cpu(&cpu), Host(&host) {}
  TOmf(const TOmf&) = delete;
  TOmf& operator=(const TOmf&) = delete;

  TCPU* Cpu = nullptr;
  IHost* Host = nullptr;
  // Called first by LoadFile, before the tree is emptied: views drop every
  // pointer into the tree here.
  std::function<void()> BeforeClear;

  std::string FileName;
  uint16_t CodeBegin = 0xFFFF;
  uint16_t CodeEnd = 0;
  std::string ModuleName;  // from the module header record
  TSymbolList Symbols;     // symbols read while no module was open
  std::vector<std::unique_ptr<TDefModuleInfo>> Modules;
  // Every line address of every module, module by module in line order.
  TLongIntList LineAddrs;

  void Clear();
  // Widens the program's code range to include first..last.
  void Widen(uint16_t first, uint16_t last);

  // --- Lookups -------------------------------------------------------------
  // The first function (in module order) holding the address, with its
  // module; when no function holds it, the last module holding it and no
  // function.
  TModuleFunc FindModuleFunc(uint16_t address) const;
  // First record of list whose name equals name exactly, or nullptr.
  static const TDefSymbolInfo* FindSymbol(const TSymbolList& list, const std::string& name);
  // The symbol of the innermost, latest scope around address that declares
  // name; else the global one; else the first module declaring it.
  const TDefSymbolInfo* ResolveSymbol(const std::string& name, uint16_t address) const;
  // The first line (module order, then line order) starting at address.
  // onlyHoldingModules: try only modules whose code range holds the address
  // (the debug window); otherwise every module (the breakpoint browser).
  std::optional<TSourcePos> LineOfAddress(uint16_t address, bool onlyHoldingModules = true) const;
  // For an address that starts no line: in the first module holding the
  // address (with at least two line entries) that has a line starting above
  // the address, the line before the first such line.
  std::optional<TSourcePos> LineAtOrBefore(uint16_t address) const;
  // Refills LineAddrs from the modules' line tables.
  void FillLineAddrs();

  // --- Loading -------------------------------------------------------------
  // Empties the tree, sets FileName and loads by the upper-cased extension:
  // ".HEX" and ".IHX" (Intel HEX), ".BIN", ".OMF", ".O", ".OBJ"; any other
  // is refused with "文件类型没有定义". When the load succeeded PC :=
  // CodeBegin. A binary image asks for its start address with
  // Host->AskNumber (BinLoadAddressCaption, 0); cancelling loads nothing and still
  // succeeds. When a module's source or listing file cannot be opened, what
  // was loaded up to then (code in the image and in the emulator, the tree)
  // stays, but PC and LineAddrs are not set.
  TLoadResult LoadFile(const std::string& fileName);
  // The readers, on FileName (LoadFile calls them after Clear).
  TLoadResult LoadOmf();
  TLoadResult LoadHex();
  TLoadResult LoadBin();

  // Readers on memory (the record walk of LoadOmf, the line reading of
  // LoadHex), for tests and fuzzing.
  void ReadOmfRecords(const uint8_t* data, size_t size);
  void ReadHexText(const uint8_t* data, size_t size);
  // Loads the module sources (files named by SourceName; a relative name not
  // found as given is looked for in objectDir) and collapses duplicate line
  // addresses: the second half of LoadOmf.
  void LoadSources(const std::string& objectDir);

 private:
  // The result for a program file that cannot be read, with the reason.
  static TLoadResult CannotOpen(const std::string& path);
  TCPU& RequireCpu() const;
  IHost& RequireHost() const;
  void PutCode(uint16_t address, const uint8_t* bytes, size_t count);
};

// Module source loading helpers, exposed for tests.
namespace omf {
// Splits a text into lines; CR, LF and CR LF end a line; no line is made
// after a final line end.
std::vector<std::string> SplitTextLines(std::string_view text);
// Builds source lines and line table from an assembler listing.
void ParseListing(std::string_view text, std::vector<std::string>& sourceLines, TLongIntList& lines);
// Later line with the same address wins; earlier ones become -1.
void CollapseDuplicateLines(TLongIntList& lines);
}  // namespace omf

}  // namespace wb51
