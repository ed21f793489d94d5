/*
 * Gathers every symbol flagged as a code label, as name and address. The search takes the object
 * file's global list first, then, per module, its own symbols followed by each function's and then
 * that function's blocks'. Nothing is deduplicated. CodeLabelEntryText formats one label as a list
 * entry.
 */
#include "views/CodeLabels.h"

#include "common/HexText.h"
#include "objcode/Omf.h"

namespace wb51 {

namespace {

void AddLabels(const TSymbolList& symbols, std::vector<TCodeLabel>& out) {
  for (const TDefSymbolInfo& s : symbols)
    if (s.IsCodeLabel()) out.push_back({s.Name, s.Addr});
}

}  // namespace

std::vector<TCodeLabel> CollectCodeLabels(const TOmf& omf) {
  std::vector<TCodeLabel> out;
  AddLabels(omf.Symbols, out);
  for (const auto& module : omf.Modules) {
    AddLabels(module->Symbols, out);
    for (const auto& func : module->Funcs) {
      AddLabels(func->Symbols, out);
      for (const auto& block : func->Blocks) AddLabels(block->Symbols, out);
    }
  }
  return out;
}

std::string CodeLabelEntryText(const TCodeLabel& label) { return "Addr(" + Hex4(label.Addr) + "), " + label.Name; }

}  // namespace wb51
