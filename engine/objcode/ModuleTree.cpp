/*
 * Renders the module browser's text. ModuleTreeLines writes the global symbols, then each module
 * with its functions and their blocks, indenting two blanks per level and formatting each symbol
 * through SymbolTreeLine. ModuleListName and ModuleAttributeLines supply the per-module strings
 * shown in the browser's list and attribute panes.
 */
#include "objcode/ModuleTree.h"

#include <algorithm>
#include <cstdio>

namespace wb51 {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Output longer than 95 characters is cut off, and a failed snprintf gives an empty string.
  char buffer[96];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// "code BEGIN-END", or "no code" for a scope that received none.
std::string CodeRange(uint16_t begin, uint16_t end) {
  // A begin above the end is taken as no code at all, so 0010-000F prints "no code", while equal
  // ends still print as a one-byte range.
  if (begin > end) return "no code";
  return Format("code %.4X-%.4X", unsigned{begin}, unsigned{end});
}

void AddSymbols(std::vector<std::string>& out, const TSymbolList& symbols, const std::string& indent) {
  for (const TDefSymbolInfo& s : symbols) out.push_back(indent + SymbolTreeLine(s));
}

}  // namespace

std::string ModuleListName(const TDefModuleInfo& module) { return module.Name.empty() ? "NO NAME" : module.Name; }

std::vector<std::string> ModuleAttributeLines(const TDefModuleInfo& module) {
  return {Format("Code Begin(%.4X),Code End(%.4X)", unsigned{module.CodeBegin}, unsigned{module.CodeEnd}),
          module.SourceName, SourceTypeText(module.SourceType)};
}

std::string SymbolTreeLine(const TDefSymbolInfo& s) {
  // RegionName and TypeName may return null. A null result falls back to the hex code, for example
  // region(07).
  const char* space = RegionName(s.Region);
  const char* type = TypeName(s.Type);
  return "symbol " + s.Name + "  " + (space ? std::string(space) : Format("region(%.2X)", unsigned{s.Region})) + " " +
         Format("%.4X", unsigned{s.Addr}) + "  " + (type ? std::string(type) : Format("type(%.2X)", unsigned{s.Type}));
}

std::vector<std::string> ModuleTreeLines(const TOmf& omf) {
  std::vector<std::string> out;
  AddSymbols(out, omf.Symbols, "");
  for (const auto& module : omf.Modules) {
    std::string line = "module " + ModuleListName(*module) + "  " + CodeRange(module->CodeBegin, module->CodeEnd);
    // The kind and source name are added only when present, so a module without them ends at its
    // code range.
    if (module->SourceType != stNone) line += std::string("  ") + SourceTypeText(module->SourceType);
    if (!module->SourceName.empty()) line += "  " + module->SourceName;
    out.push_back(line);
    AddSymbols(out, module->Symbols, "  ");
    for (const auto& func : module->Funcs) {
      out.push_back("  function " + func->Name + "  " + CodeRange(func->CodeBegin, func->CodeEnd));
      AddSymbols(out, func->Symbols, "    ");
      for (const auto& block : func->Blocks) {
        // A block has no name of its own, so only its code range is printed.
        out.push_back("    block  " + CodeRange(block->CodeBegin, block->CodeEnd));
        AddSymbols(out, block->Symbols, "      ");
      }
    }
  }
  return out;
}

}  // namespace wb51
