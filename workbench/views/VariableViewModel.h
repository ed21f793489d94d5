#pragma once
// The view logic of the variable window, kept free of Qt: the watch list of
// names as typed (duplicates and empty names allowed) and the line shown
// for each, resolved at the program counter and read from the target at
// every refresh.
#include <cstdint>
#include <string>
#include <vector>

namespace wb51 {

class ITargetReader;
class TCPU;
class TOmf;

class TVariableViewModel {
 public:
  TVariableViewModel(const TOmf& omf, TCPU& cpu, ITargetReader& reader);

  // Lines carry ", Addr(%.4X)" after the space (the load-information
  // command's debugging form).
  bool ShowAddress = false;

  const std::vector<std::string>& Names() const { return WatchNames; }
  const std::vector<std::string>& Lines() const { return LineTexts; }

  void Add(const std::string& name);
  // An index outside the list: false, nothing changes.
  bool Delete(size_t index);
  void Clear();
  // Every name resolved again at the PC and its value read; the lines follow
  // the names. Returns the indices of lines whose text changed (a line that
  // is new counts as changed).
  std::vector<size_t> Refresh();

 private:
  const TOmf& Omf;
  TCPU& Cpu;
  ITargetReader& Reader;
  std::vector<std::string> WatchNames;
  std::vector<std::string> LineTexts;
};

}  // namespace wb51
