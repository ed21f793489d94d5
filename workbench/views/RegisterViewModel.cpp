/*
 * Builds the register window's cells once, from the definitions visible at construction, as name
 * cells each followed by their value cell, lays them out in a grid and refreshes value captions
 * against the snapshot CPU. After a stop, ReadRegisters asks the emulator for the needed SFRs in
 * one request and then compares; edits write straight into the live image.
 */
#include "views/RegisterViewModel.h"

#include <algorithm>

#include "common/HexText.h"
#include "link/Protocol.h"
#include "mcu/Cpu.h"

namespace wb51 {

TRegisterViewModel::TRegisterViewModel(TCPU& cpu, TCPU& previous) : Cpu(cpu), Previous(previous) {
  CellList.push_back({PCNameNumber, "Msc51PC", "PC", true, false, -1});
  CellList.push_back({PCValueNumber, "Msc51PCR", "", false, false, -1});
  for (size_t i = 0; i < cpu.RegisterDefs.size(); ++i) {
    const TRegisterDef& def = cpu.RegisterDefs[i];
    if (def.Visible != 1) continue;
    const int index = static_cast<int>(i);
    // The definition's index in hexadecimal keeps component names unique even when two registers
    // share a name.
    const std::string suffix = Hex2(static_cast<unsigned>(i));
    CellList.push_back({index, "B" + def.Name + suffix, def.Name, true, false, index});
    CellList.push_back({ValueNumberBase + index, "R" + def.Name + suffix, "", false, false, index});
  }
}

int TRegisterViewModel::ColumnsFor(int clientWidth) {
  // Example: width 300 gives 300 / 72 = 4 cells, two pairs; width 100 gives 1, cleared to 0 and
  // raised to 1, so a name and its value then sit on separate rows.
  const int n = (std::max(clientWidth, 0) / PitchX) & ~1;
  return n < 1 ? 1 : n;
}

TCellPosition TRegisterViewModel::CellPosition(size_t index, int clientWidth) {
  const int n = ColumnsFor(clientWidth);
  const int i = static_cast<int>(index);
  return {(i % n) * PitchX + MarginX, (i / n) * PitchY + MarginY};
}

int TRegisterViewModel::HeightFor(int clientWidth) const {
  if (CellList.empty()) return 0;
  // The last cell lies on the bottom row, so its top plus the cell height and a margin is the
  // needed height.
  return CellPosition(CellList.size() - 1, clientWidth).Top + CellHeight + MarginY;
}

std::vector<size_t> TRegisterViewModel::ShowRegisterValues() {
  std::vector<size_t> touched;
  for (size_t k = 0; k < CellList.size(); ++k) {
    TRegisterCell& cell = CellList[k];
    // Name cells keep their captions; only value cells are refreshed.
    if (cell.Raised) continue;
    std::string caption;
    bool changed = false;
    if (cell.Register < 0) {
      caption = Hex4(Cpu.PC);
      changed = Cpu.PC != Previous.PC;
    } else if (static_cast<size_t>(cell.Register) >= Cpu.RegisterDefs.size()) {
      // The set was replaced under a window that is about to be closed and
      // made anew: its register is gone, nothing is read.
    } else {
      const uint16_t value = Cpu.GetRegisterValue(cell.Register);
      const TRegisterDef& def = Cpu.RegisterDefs[static_cast<size_t>(cell.Register)];
      caption = def.IsPair ? Hex4(value) : Hex2(value);
      changed = value != Previous.GetRegisterValue(cell.Register);
    }
    // Only cells whose caption or mark moved are returned, so the window repaints just those.
    if (caption != cell.Caption || changed != cell.Changed) {
      cell.Caption = caption;
      cell.Changed = changed;
      touched.push_back(k);
    }
  }
  return touched;
}

bool TRegisterViewModel::ReadMap(uint8_t (&map)[16]) const {
  std::fill(std::begin(map), std::end(map), uint8_t{0});
  bool any = false;
  auto set = [&](uint8_t address) {
    if (address < 0x80) return;
    // Bit address % 8 of byte (address - 80H) / 8: D0H sets bit 0 of byte 10, 81H sets bit 1 of
    // byte 0.
    map[(address - 0x80) / 8] |= static_cast<uint8_t>(1u << (address % 8));
    any = true;
  };
  // The registers of the stop record arrive with every stop; they are never
  // read alone.
  for (const TRegisterDef& def : Cpu.RegisterDefs) {
    // Definitions below 80H are skipped, and set ignores a pair's high address below 80H too, so
    // only the SFR range is asked for.
    if (def.Visible != 1 || def.Addr < 0x80 || proto::IsContextRegister(def.Addr)) continue;
    set(def.Addr);
    if (def.IsPair == 1) set(def.HighAddr);
  }
  return any;
}

std::vector<size_t> TRegisterViewModel::ReadRegisters(ITargetReader& reader) {
  if (!reader.IsOpen()) return {};
  uint8_t map[16];
  // The reader is called only when the map has a bit set; the values are shown from the image
  // either way.
  if (ReadMap(map)) reader.ReadSfrSet(map);
  return ShowRegisterValues();
}

uint16_t TRegisterViewModel::EditValue(size_t nameCell) const {
  if (nameCell >= CellList.size()) return 0;
  const TRegisterCell& cell = CellList[nameCell];
  return cell.Register < 0 ? Cpu.PC : Cpu.GetRegisterValue(cell.Register);
}

void TRegisterViewModel::ApplyEdit(size_t nameCell, uint32_t entered) {
  if (nameCell >= CellList.size()) return;
  const auto value = static_cast<uint16_t>(entered);
  const TRegisterCell& cell = CellList[nameCell];
  if (cell.Register < 0)
    Cpu.PC = value;  // reaches the emulator with the next start
  else
    Cpu.SetRegisterValue(cell.Register, value);
}

}  // namespace wb51
