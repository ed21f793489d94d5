/*
 * Builds the load-information text. LoadInfoLines walks the program's global symbols and then each
 * module, function and block, adding one SymbolInfoLine per symbol at each level. It then lists
 * every source line of the module beside its code address. Format renders printf-style text into a
 * fixed stack buffer.
 */
#include "objcode/LoadInfo.h"

#include <algorithm>
#include <cstdio>

namespace wb51 {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Output longer than 127 characters is cut off, and a negative snprintf result gives an empty
  // string.
  char buffer[128];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

void AddSymbols(std::vector<std::string>& out, const TSymbolList& symbols) {
  for (const TDefSymbolInfo& s : symbols) out.push_back(SymbolInfoLine(s));
}

}  // namespace

std::string SymbolInfoLine(const TDefSymbolInfo& s) {
  // %2X pads Attrib with blanks, while %.2X and %.4X pad with zeros, so an address of 0x6C prints
  // as 006C.
  return Format("Attrib(%2X), Region(%.2X), Addr(%.4X), Type(%.2X)", unsigned{s.Attrib}, unsigned{s.Region},
                unsigned{s.Addr}, unsigned{s.Type}) +
         "  " + s.Name;
}

std::vector<std::string> LoadInfoLines(const TOmf& omf) {
  std::vector<std::string> out;
  out.push_back("Omf File Name: " + omf.FileName);
  out.push_back("Omf Module Name: " + omf.ModuleName);
  out.push_back(Format("The All Code Begin(%.4X), Code End(%.4X)", unsigned{omf.CodeBegin}, unsigned{omf.CodeEnd}));
  out.emplace_back();
  AddSymbols(out, omf.Symbols);
  for (const auto& module : omf.Modules) {
    out.push_back("  SubModule Name:" + module->Name);
    out.push_back("  " +
                  Format("Code Begin(%.4X), Code End(%.4X)", unsigned{module->CodeBegin}, unsigned{module->CodeEnd}));
    AddSymbols(out, module->Symbols);
    for (const auto& func : module->Funcs) {
      out.push_back("  Func Name:" + func->Name);
      out.push_back(
          "  " + Format("Func Code Begin(%.4X), Code End(%.4X)", unsigned{func->CodeBegin}, unsigned{func->CodeEnd}));
      AddSymbols(out, func->Symbols);
      for (const auto& block : func->Blocks) {
        out.push_back("    Block Name:" + block->Name);
        out.push_back("    " + Format("Block Code Begin(%.4X), Code End(%.4X)", unsigned{block->CodeBegin},
                                      unsigned{block->CodeEnd}));
        AddSymbols(out, block->Symbols);
      }
    }
    // Source lines past the end of Lines get blank address and line fields. An entry of -1 prints
    // a blank address with the line number, and line numbers count from 1.
    const int lineCount = module->Lines.Count();
    for (size_t i = 0; i < module->SourceLines.size(); ++i) {
      const int line = static_cast<int>(i) + 1;
      std::string prefix;
      if (static_cast<int>(i) >= lineCount)
        prefix = "  Addr(    )<-->Line(    )  ";
      else if (module->Lines[static_cast<int>(i)] == -1)
        prefix = Format("  Addr(    )<-->Line(%4d)  ", line);
      else
        prefix = Format("  Addr(%.4X)<-->Line(%4d)  ", static_cast<unsigned>(module->Lines[static_cast<int>(i)]), line);
      out.push_back("  " + prefix + module->SourceLines[i]);
    }
    // A blank line ends each module's section.
    out.emplace_back();
  }
  return out;
}

}  // namespace wb51
