/*
 * Holds the watch names and the lines last shown for them. Add, Delete and Clear change only the
 * names; the lines catch up at the next Refresh, which formats every name with WatchLine at the
 * CPU's current PC.
 */
#include "views/VariableViewModel.h"

#include "mcu/Cpu.h"
#include "objcode/WatchValue.h"

namespace wb51 {

TVariableViewModel::TVariableViewModel(const TOmf& omf, TCPU& cpu, ITargetReader& reader)
    : Omf(omf), Cpu(cpu), Reader(reader) {}

void TVariableViewModel::Add(const std::string& name) { WatchNames.push_back(name); }

bool TVariableViewModel::Delete(size_t index) {
  if (index >= WatchNames.size()) return false;
  WatchNames.erase(WatchNames.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void TVariableViewModel::Clear() { WatchNames.clear(); }

std::vector<size_t> TVariableViewModel::Refresh() {
  std::vector<size_t> changed;
  std::vector<std::string> lines;
  lines.reserve(WatchNames.size());
  for (const std::string& name : WatchNames) lines.push_back(WatchLine(Omf, Cpu, &Reader, name, Cpu.PC, ShowAddress));
  for (size_t i = 0; i < lines.size(); ++i)
    if (i >= LineTexts.size() || LineTexts[i] != lines[i]) changed.push_back(i);
  LineTexts = std::move(lines);
  return changed;
}

}  // namespace wb51
