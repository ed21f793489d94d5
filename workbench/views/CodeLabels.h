#pragma once
// The code labels of the loaded program, as the number input dialog lists
// them: walked in the order global symbols; then per module its symbols,
// and per function the function's symbols followed by those of each of its
// blocks. Only code labels (TDefSymbolInfo::IsCodeLabel) are taken; order
// and duplicates are kept. Qt-free.
#include <cstdint>
#include <string>
#include <vector>

namespace wb51 {

class TOmf;

struct TCodeLabel {
  std::string Name;  // bytes as read from the object file
  uint16_t Addr = 0;
};

std::vector<TCodeLabel> CollectCodeLabels(const TOmf& omf);

// "Addr(%.4X), %s".
std::string CodeLabelEntryText(const TCodeLabel& label);

}  // namespace wb51
