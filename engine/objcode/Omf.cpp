// The debug-information model: clearing, code ranges and the lookups used
// by the debug window, execution control, the variable window and the
// breakpoint browser.
#include "objcode/Omf.h"

#include <iterator>
#include <stdexcept>

namespace wb51 {

// The stNone value and any value outside the enumerators fall to the default and give an empty
// text.
const char* SourceTypeText(TSourceType type) {
  switch (type) {
    case stASM:
      return "ASM";
    case stC:
      return "C";
    default:
      return "";
  }
}

// Region 0 is the "code" space in RegionName, and type codes 0 and 10 are both "Label" in the type
// table. Testing Name.empty() first keeps Name[0] inside the string.
bool TDefSymbolInfo::IsCodeLabel() const {
  return Region == 0 && (Type == 0 || Type == 10) && !Name.empty() && Name[0] != '?';
}

// Codes 6 to 255 give nullptr, so a caller must check the result before printing it.
const char* RegionName(uint8_t region) {
  static const char* const names[] = {"code", "xdata", "data", "idata", "bit", "const"};
  return region < std::size(names) ? names[region] : nullptr;
}

namespace {
struct TTypeInfo {
  const char* Name;
  int Size;
};
// Indexed by type code: entries 0 and 10 are both "Label" of size 0, and code 11 ("Void*") takes 3
// bytes.
constexpr TTypeInfo Types[] = {{"Label", 0}, {"Bit", 1},   {"Char", 1},  {"Byte", 1}, {"Int", 2},   {"Word", 2},
                                {"Long", 4},  {"DWord", 4}, {"Float", 4}, {"None", 0}, {"Label", 0}, {"Void*", 3}};
}  // namespace

const char* TypeName(uint8_t type) { return type < std::size(Types) ? Types[type].Name : nullptr; }
int TypeSize(uint8_t type) { return type < std::size(Types) ? Types[type].Size : 0; }

// Widening compares unsigned 16-bit addresses: the begin moves down to
// first, the end up to last, each independently.
static void WidenRange(uint16_t& begin, uint16_t& end, uint16_t first, uint16_t last) {
  if (first < begin) begin = first;
  if (last > end) end = last;
}

// Begin FFFFH above end 0000H marks an empty range: Holds is false for every address until the
// first Widen pulls both ends to it. For example, Widen(0100H, 01FFH) gives 0100H..01FFH.
void TDefBlockInfo::Clear() {
  Name.clear();
  CodeBegin = 0xFFFF;
  CodeEnd = 0;
  Symbols.clear();
  Blocks.clear();
}

void TDefBlockInfo::Widen(uint16_t first, uint16_t last) { WidenRange(CodeBegin, CodeEnd, first, last); }

void TDefModuleInfo::Clear() {
  Name.clear();
  SourceName.clear();
  CodeBegin = 0xFFFF;
  CodeEnd = 0;
  SourceType = stNone;
  LittleEndianData = false;
  Symbols.clear();
  Lines.Clear();
  Funcs.clear();
  SourceLines.clear();
}

void TDefModuleInfo::Widen(uint16_t first, uint16_t last) { WidenRange(CodeBegin, CodeEnd, first, last); }

int32_t TDefModuleInfo::LineAddress(int line) const {
  if (line < 1 || line > Lines.Count()) return -1;
  return Lines[line - 1];
}

int TDefModuleInfo::LineOfAddress(uint16_t address) const {
  int i = Lines.IndexOf(address);
  return i < 0 ? 0 : i + 1;
}

// Cpu, Host and BeforeClear are kept; only the loaded program's data is emptied.
void TOmf::Clear() {
  FileName.clear();
  ModuleName.clear();
  CodeBegin = 0xFFFF;
  CodeEnd = 0;
  Symbols.clear();
  Modules.clear();
  LineAddrs.Clear();
}

void TOmf::Widen(uint16_t first, uint16_t last) { WidenRange(CodeBegin, CodeEnd, first, last); }

// Each holding module replaces Module before its functions are searched, so a returned function
// always belongs to the returned module, even when code ranges of modules overlap.
TModuleFunc TOmf::FindModuleFunc(uint16_t address) const {
  TModuleFunc result;
  for (const auto& module : Modules) {
    if (!module->Holds(address)) continue;
    result.Module = module.get();
    for (const auto& func : module->Funcs) {
      if (func->Holds(address)) {
        result.Func = func.get();
        return result;
      }
    }
  }
  return result;
}

// A linear, case-sensitive scan; the pointer stays valid only while the list is not changed.
const TDefSymbolInfo* TOmf::FindSymbol(const TSymbolList& list, const std::string& name) {
  for (const TDefSymbolInfo& s : list)
    if (s.Name == name) return &s;
  return nullptr;
}

// Starts from the global symbol, and take replaces the result for each scope around address that
// declares the name, in the order module, function, then its blocks in begin order. For example,
// "x" declared globally and in the function holding address resolves to the function's "x".
const TDefSymbolInfo* TOmf::ResolveSymbol(const std::string& name, uint16_t address) const {
  const TDefSymbolInfo* result = FindSymbol(Symbols, name);
  auto take = [&](const TSymbolList& list) {
    if (const TDefSymbolInfo* s = FindSymbol(list, name)) result = s;
  };
  for (const auto& module : Modules) {
    if (!module->Holds(address)) continue;
    take(module->Symbols);
    for (const auto& func : module->Funcs) {
      if (!func->Holds(address)) continue;
      take(func->Symbols);
      for (const auto& block : func->Blocks)
        if (block->Holds(address)) take(block->Symbols);
    }
  }
  if (result) return result;
  for (const auto& module : Modules)
    if (const TDefSymbolInfo* s = FindSymbol(module->Symbols, name)) return s;
  return nullptr;
}

std::optional<TSourcePos> TOmf::LineOfAddress(uint16_t address, bool onlyHoldingModules) const {
  for (const auto& module : Modules) {
    if (onlyHoldingModules && !module->Holds(address)) continue;
    if (int line = module->LineOfAddress(address)) return TSourcePos{module.get(), line};
  }
  return std::nullopt;
}

std::optional<TSourcePos> TOmf::LineAtOrBefore(uint16_t address) const {
  for (const auto& module : Modules) {
    if (!module->Holds(address) || module->Lines.Count() < 2) continue;
    const auto& lines = module->Lines.Items();
    for (size_t i = 1; i < lines.size(); ++i) {
      // Signed comparison: lines without code (-1) never qualify.
      if (lines[i] > static_cast<int32_t>(address)) return TSourcePos{module.get(), static_cast<int>(i)};
    }
  }
  return std::nullopt;
}

// Entries of -1 are left out, and equal addresses from different modules are all kept.
void TOmf::FillLineAddrs() {
  LineAddrs.Clear();
  for (const auto& module : Modules)
    for (int32_t a : module->Lines)
      if (a != -1) LineAddrs.Add(a);
}

// LoadFile calls this before BeforeClear and Clear, so a model without a target throws with its
// tree intact.
TCPU& TOmf::RequireCpu() const {
  if (!Cpu) throw std::logic_error("TOmf: no target image attached");
  return *Cpu;
}

IHost& TOmf::RequireHost() const {
  if (!Host) throw std::logic_error("TOmf: no host attached");
  return *Host;
}

}  // namespace wb51
