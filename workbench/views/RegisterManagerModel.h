#pragma once
// The register manager's working list, kept free of Qt: copies of the
// register definitions that the manager dialog lists, checks, adds,
// deletes and edits; on OK they replace the definitions of both target
// images (live and snapshot), so the register window is built anew.
#include <cstdint>
#include <string>
#include <vector>

#include "mcu/Cpu.h"

namespace wb51 {

// What the register property dialog holds.
struct TRegisterFields {
  std::string Name;         // UTF-8
  bool TwoBytes = false;    // "二字节"
  std::string LowAddress;   // hexadecimal text, "0" initially
  std::string HighAddress;  // hexadecimal text, "0" initially
};

// "%-9s %.2X(L)" with the name and the low address, then ", %.2X(H)" with
// the high address for a pair. The name is padded to nine bytes of its GBK
// form (the columns it takes in a fixed-width font).
std::string RegisterItemText(const TRegisterDef& def);

// The name cut to what a settings record keeps: at most 9 bytes in GBK,
// never splitting a character.
std::string RegisterNameCut(const std::string& name);

// A definition from the property fields: the name cut, the addresses read
// with HexToInt (a character that is no hexadecimal digit counts 0) keeping
// their low 8 bits, visible.
TRegisterDef RegisterDefFromFields(const TRegisterFields& fields);

// The fields preset from a definition (addresses as "%.2X").
TRegisterFields RegisterFieldsOf(const TRegisterDef& def);

class TRegisterManagerModel {
 public:
  // Empties the working list and copies every definition (visible or not).
  void Load(const std::vector<TRegisterDef>& defs);
  const std::vector<TRegisterDef>& Defs() const { return Working; }
  std::vector<std::string> ItemTexts() const;
  // The check state of each item goes into Visible of its record (before
  // every change and on OK).
  void KeepChecks(const std::vector<bool>& checked);
  void Add(const TRegisterFields& fields);
  // Index outside the list: nothing.
  void Delete(size_t index);
  void Edit(size_t index, const TRegisterFields& fields);
  // OK: the definitions of both images become copies of the working list.
  void Apply(TCPU& live, TCPU& previous) const;

 private:
  std::vector<TRegisterDef> Working;
};

}  // namespace wb51
