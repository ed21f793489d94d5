#pragma once
// The view logic of a memory window, kept free of Qt: which of the four
// memory spaces it shows from which start address, the table's geometry
// (a fixed address column and header row, 16 byte columns, a blank 17th),
// the text and change state of every cell, the cursor with its digit
// position, hexadecimal digit entry written to the image and the emulator,
// row and column movement with scrolling, the scroll caption, and the
// change marks that tell which cells a repaint must touch.
//
// The window paints the cells the model describes and forwards keys, mouse
// presses and scroll bars. The model asks for repaints through RepaintAll
// and RepaintCell, so a refresh after a step repaints only the cells whose
// change state moved.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wb51 {

class ITargetReader;
class TCPU;

// The four spaces, numbered as the window's actions are tagged.
enum class TMemorySpace : uint8_t { Code = 0, XData = 1, IRam = 2, Sfr = 3 };

enum class TMemoryKey : uint8_t { Left, Right, Up, Down };

struct TMemoryCell {
  int Row = 0;
  int Column = 0;
  bool operator==(const TMemoryCell&) const = default;
};

struct TCellRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TCellRect&) const = default;
};

class TMemoryViewModel {
 public:
  static constexpr int Columns = 18;  // address, 16 bytes, a blank column
  static constexpr int LastByteColumn = 16;
  static constexpr int MaxRows = 101;  // header row and at most 100 data rows
  static constexpr int MinCharWidth = 12;
  static constexpr int MinCharHeight = 18;

  // The window reads the images and talks to the emulator through reader;
  // bytes typed go to the image and through cpu.Writer (when attached).
  TMemoryViewModel(TCPU& cpu, const TCPU& previous, ITargetReader& reader);

  // ---- Hooks ----
  std::function<void()> RepaintAll;
  std::function<void(TMemoryCell)> RepaintCell;
  // A byte of program memory was changed (the debug window shows code).
  std::function<void()> CodeWritten;

  // ---- Space and position ----
  TMemorySpace Space() const { return CurrentSpace; }
  // The space's caption, or "地址：%.4X" while the scroll thumb moves.
  std::string Caption() const;
  static std::string SpaceCaption(TMemorySpace space);
  // Selects a space: start address kept within it, every mark set. The
  // window then runs Reload and repaints (SelectSpace does all of it).
  void SetSpace(TMemorySpace space);
  void SelectSpace(TMemorySpace space);
  // 4095, 4095, 15, 7: the last row's number; the space holds (max + 1) * 16 bytes.
  int VerticalMax() const;
  uint32_t SpaceSize() const { return static_cast<uint32_t>(VerticalMax() + 1) * 16; }
  uint32_t StartAddress() const { return Start; }
  // The entered address with its low four bits cleared (its low 16 bits
  // taken); Reload, every mark set, repaint.
  void SetStartAddress(uint32_t address);
  int ScrollPosition() const { return static_cast<int>(Start / 16); }

  // ---- Geometry ----
  // W (width of "W", at least 12) and H (height of "H", at least 18).
  void SetMetrics(int charWidth, int charHeight);
  int CharWidth() const { return W; }
  int CharHeight() const { return H; }
  // Table rows (the header row included): at least 2, at most MaxRows.
  int RowCount() const { return Rows; }
  // Fits the rows to the grid's height: a changed row count reloads and
  // repaints; then the current row is applied again.
  void SetAreaSize(int width, int height);
  int ColumnWidth(int column) const;
  int RowPitch() const { return H + 3; }  // a row of H + 2 pixels and its grid line
  int LeftColumn() const { return Left; }
  void SetLeftColumn(int column);  // 1..17
  // Where a cell is drawn; empty for a scrollable column left of the left column.
  TCellRect CellRect(TMemoryCell cell) const;
  // The cell under a point, or row -1.
  TMemoryCell CellAt(int x, int y) const;

  // ---- Cells ----
  // Offset in the space of a data cell (row >= 1, column 1..16).
  uint32_t CellOffset(TMemoryCell cell) const;
  bool InSpace(uint32_t offset) const { return offset < SpaceSize(); }
  // What the cell shows: "地址", "0".."F", "%.4X", "%.2X" or nothing.
  std::string CellText(TMemoryCell cell) const;
  // The byte differs from the snapshot taken before the last run or step.
  bool CellChanged(TMemoryCell cell) const;
  uint8_t ByteAt(uint32_t offset) const;
  // A data row as text ("0000: 02 01 00 ..."), for screen readers.
  std::string RowText(int row) const;
  // The changed bytes of a data row ("已改变：0003, 0004"), empty when none.
  std::string RowChanges(int row) const;

  // ---- Cursor ----
  TMemoryCell Current() const { return {CurRow, CurColumn}; }
  int DigitPosition() const { return Digit; }
  // The text caret: 2 pixels wide, H high, at the digit in the current cell.
  TCellRect CaretRect() const;
  void Key(TMemoryKey key);
  // A hexadecimal digit (0..15) typed at the cursor.
  void TypeDigit(int value);
  // A press at a point: a data cell becomes current, its digit from x.
  void Press(int x, int y);

  // ---- Target ----
  // Re-reads the rows shown from the emulator (only while the link is open).
  void Reload();
  // After a run or step: marks cells whose change state moved and asks for
  // their repaint; cells beyond the space lose their mark.
  void MarkChanges();
  // Every mark set: the next MarkChanges repaints every cell.
  void MarkAll();
  bool Marked(TMemoryCell cell) const;
  // The vertical scroll bar moves (caption only) or ends a scroll there.
  void ScrollTrack(int position);
  void ScrollEnd(int position);

 private:
  void RequestRepaintAll();
  void SyncMarks();
  void WriteByte(uint32_t offset, uint8_t value);
  void MoveDigit(int delta);
  void MoveColumn(int delta);
  void MoveRow(int delta);
  void ScrollRows(int delta);
  void KeepCurrentVisible();
  int ColumnLeft(int column) const;

  TCPU& Cpu;
  const TCPU& Previous;
  ITargetReader& Reader;
  TMemorySpace CurrentSpace = TMemorySpace::Code;
  uint32_t Start = 0;
  int W = MinCharWidth;
  int H = MinCharHeight;
  int Rows = 2;
  int AreaWidth = 0;
  int Left = 1;
  int CurColumn = 1;
  int CurRow = 1;
  int Digit = 0;
  bool Tracking = false;
  int TrackPosition = 0;
  std::array<std::array<uint8_t, Columns>, MaxRows> Marks{};
};

}  // namespace wb51
