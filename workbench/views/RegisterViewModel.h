#pragma once
// The view logic of the register window, kept free of Qt: the cells (the
// PC and every visible register, each a raised name cell and a sunken value
// cell), their layout in rows of name/value pairs, the value captions with
// their changed marks against the snapshot taken before the last run or
// step, which registers are read from the emulator after a stop, and the
// editing of a value.
#include <cstdint>
#include <string>
#include <vector>

namespace wb51 {

class ITargetReader;
class TCPU;

struct TRegisterCell {
  int Number = 0;             // 2000 PC name, 3000 PC value, i name, 1000 + i value
  std::string ComponentName;  // "Msc51PC", "Msc51PCR", "B<name>%.2X", "R<name>%.2X"
  std::string Caption;        // the name, or the value as "%.2X" / "%.4X"
  bool Raised = false;        // name cells are buttons; value cells are fields
  bool Changed = false;       // drawn red
  int Register = -1;          // index in RegisterDefs; -1 for the PC
};

struct TCellPosition {
  int Left = 0;
  int Top = 0;
};

class TRegisterViewModel {
 public:
  static constexpr int CellWidth = 64;
  static constexpr int CellHeight = 18;
  static constexpr int PitchX = 72;
  static constexpr int PitchY = 21;
  static constexpr int MarginX = 8;
  static constexpr int MarginY = 3;
  static constexpr int PCNameNumber = 2000;
  static constexpr int PCValueNumber = 3000;
  static constexpr int ValueNumberBase = 1000;

  // Cells for the visible definitions of cpu, in this order: PC name, PC
  // value, then name and value of each visible definition. previous must
  // hold the same definitions (the snapshot image).
  TRegisterViewModel(TCPU& cpu, TCPU& previous);

  const std::vector<TRegisterCell>& Cells() const { return CellList; }

  // Cells per row for a client width: (width div 72) with its lowest bit
  // cleared, so a name and its value stay on one row; at least 1.
  static int ColumnsFor(int clientWidth);
  static TCellPosition CellPosition(size_t index, int clientWidth);
  // The client height that shows every cell at that width.
  int HeightFor(int clientWidth) const;

  // Sets the caption and changed mark of every value cell; returns the
  // indices of the cells whose caption or mark changed.
  std::vector<size_t> ShowRegisterValues();

  // The SFRs ReadRegisters asks for: every visible definition at 80H or
  // above (and the high byte of a pair) except the registers of the stop
  // record. False when none.
  bool ReadMap(uint8_t (&map)[16]) const;
  // Nothing at all while the link is closed; else the SFR set is read (when
  // any) and the values shown. Returns ShowRegisterValues's indices.
  std::vector<size_t> ReadRegisters(ITargetReader& reader);

  // The value a click on a name cell offers for editing (PC or register).
  uint16_t EditValue(size_t nameCell) const;
  // Stores an entered number (its low 16 bits) into the PC or the register.
  void ApplyEdit(size_t nameCell, uint32_t entered);
  // The value cell that shows a name cell's register.
  static size_t ValueCellOf(size_t nameCell) { return nameCell + 1; }

 private:
  TCPU& Cpu;
  TCPU& Previous;
  std::vector<TRegisterCell> CellList;
};

}  // namespace wb51
