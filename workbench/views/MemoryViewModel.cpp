/*
 * Models the memory window as a grid. Row 0 holds column headers, column 0 holds row addresses,
 * and columns 1 to LastByteColumn hold one byte each, starting at the 16-byte-aligned Start of the
 * current space. Bytes come from Cpu's images and are compared with Previous to mark changed
 * cells. Typing a digit changes one nibble in Cpu and sends that byte through Cpu.Writer. When
 * Start, the space or the row count changes, Reload asks Reader for the visible range, and
 * RequestRepaintAll refreshes the marks before calling the repaint callback. SetMetrics sets the
 * character size that every pixel calculation uses.
 */
#include "views/MemoryViewModel.h"

#include <algorithm>

#include "common/HexText.h"
#include "mcu/Cpu.h"

namespace wb51 {

TMemoryViewModel::TMemoryViewModel(TCPU& cpu, const TCPU& previous, ITargetReader& reader)
    : Cpu(cpu), Previous(previous), Reader(reader), Start(cpu.PC & 0xFFF0u) {
  SetSpace(TMemorySpace::Code);
  for (auto& row : Marks) row.fill(0);
}

// ---------------------------------------------------------------- space

std::string TMemoryViewModel::SpaceCaption(TMemorySpace space) {
  switch (space) {
    case TMemorySpace::Code:
      return "程序存储区";
    case TMemorySpace::XData:
      return "数据存储区";
    case TMemorySpace::IRam:
      return "CPU内部存储区";
    case TMemorySpace::Sfr:
      return "特殊寄存器区";
  }
  return {};
}

std::string TMemoryViewModel::Caption() const {
  // While the scroll box is dragged, the caption shows the tracked row's address: position 123H
  // gives 1230H.
  if (Tracking) return "地址：" + Hex4(static_cast<unsigned>(TrackPosition) * 16);
  return SpaceCaption(CurrentSpace);
}

int TMemoryViewModel::VerticalMax() const {
  // Counts 16-byte rows, and the last row starts at VerticalMax*16: 4095 reaches FFF0H of program
  // or data memory, 15 reaches F0H of internal RAM, and 7 reaches 70H of the SFR array.
  switch (CurrentSpace) {
    case TMemorySpace::Code:
    case TMemorySpace::XData:
      return 4095;
    case TMemorySpace::IRam:
      return 15;
    case TMemorySpace::Sfr:
      return 7;
  }
  return 0;
}

void TMemoryViewModel::SetSpace(TMemorySpace space) {
  CurrentSpace = space;
  const auto last = static_cast<uint32_t>(VerticalMax()) * 16;
  // Switching from 1230H in program memory to internal RAM shows E0H first.
  if (Start >= last) Start = last - 16;
  MarkAll();
}

void TMemoryViewModel::SelectSpace(TMemorySpace space) {
  SetSpace(space);
  Reload();
  RequestRepaintAll();
}

void TMemoryViewModel::SetStartAddress(uint32_t address) {
  // Not compared with the size of the space: rows beyond it stay blank.
  Start = address & 0xFFF0u;
  Reload();
  MarkAll();
  RequestRepaintAll();
}

// ---------------------------------------------------------------- geometry

void TMemoryViewModel::SetMetrics(int charWidth, int charHeight) {
  W = std::max(charWidth, MinCharWidth);
  H = std::max(charHeight, MinCharHeight);
}

void TMemoryViewModel::SetAreaSize(int width, int height) {
  AreaWidth = width;
  // A window taller than 100 data rows leaves the space below them blank.
  const int rows = std::clamp(height / RowPitch(), 2, MaxRows);
  if (rows != Rows) {
    Rows = rows;
    // The number of bytes read depends on Rows, so the target is read again.
    Reload();
    RequestRepaintAll();
  }
  // The current row again: beyond the new last data row it becomes the
  // last one and the view scrolls one row down.
  if (CurRow > Rows - 1) {
    CurRow = Rows - 1;
    ScrollRows(1);
  }
}

int TMemoryViewModel::ColumnWidth(int column) const {
  // The address column is four characters wide, each byte column two, and the remaining column
  // sixteen.
  if (column == 0) return 4 * W;
  if (column <= LastByteColumn) return 2 * W;
  return 16 * W;
}

int TMemoryViewModel::ColumnLeft(int column) const {
  if (column == 0) return 0;
  // Columns scrolled off to the left have no position; the rest follow column 0 with a one-pixel
  // gap after each column. With W 8 and Left 1, column 3 starts at 33 + 17 + 17 = 67.
  if (column < Left) return -1;
  int x = ColumnWidth(0) + 1;
  for (int k = Left; k < column; ++k) x += ColumnWidth(k) + 1;
  return x;
}

void TMemoryViewModel::SetLeftColumn(int column) {
  // Column 0 stays fixed, so the leftmost scrolled column is at least 1.
  column = std::clamp(column, 1, Columns - 1);
  if (column == Left) return;
  Left = column;
  RequestRepaintAll();
}

TCellRect TMemoryViewModel::CellRect(TMemoryCell cell) const {
  // An empty rect stands for a cell outside the grid or scrolled out of view.
  if (cell.Row < 0 || cell.Row >= Rows || cell.Column < 0 || cell.Column >= Columns) return {};
  const int x = ColumnLeft(cell.Column);
  if (x < 0) return {};
  return {x, cell.Row * RowPitch(), ColumnWidth(cell.Column), H + 2};
}

TMemoryCell TMemoryViewModel::CellAt(int x, int y) const {
  const int row = y / RowPitch();
  if (x < 0 || y < 0 || row >= Rows) return {-1, -1};
  if (x < ColumnWidth(0)) return {row, 0};
  for (int c = Left; c < Columns; ++c) {
    const int left = ColumnLeft(c);
    // The one-pixel gap to the right of a column counts as part of that column.
    if (x >= left && x < left + ColumnWidth(c) + 1) return {row, c};
  }
  return {-1, -1};
}

// ---------------------------------------------------------------- cells

uint32_t TMemoryViewModel::CellOffset(TMemoryCell cell) const {
  // Row 1, column 1 is Start; with Start 1230H, row 2 column 5 is 1230H + 16 + 4 = 1244H.
  return Start + 16u * static_cast<uint32_t>(cell.Row - 1) + static_cast<uint32_t>(cell.Column - 1);
}

uint8_t TMemoryViewModel::ByteAt(uint32_t offset) const {
  // Offsets that InSpace rejects read as 0.
  if (!InSpace(offset)) return 0;
  switch (CurrentSpace) {
    case TMemorySpace::Code:
      return Cpu.Code[offset];
    case TMemorySpace::XData:
      return Cpu.XData[offset];
    case TMemorySpace::IRam:
      return Cpu.IRam[offset];
    case TMemorySpace::Sfr:
      return Cpu.SFR[offset];
  }
  return 0;
}

bool TMemoryViewModel::CellChanged(TMemoryCell cell) const {
  // Only byte cells can change, and the snapshot in Previous is what they are compared with.
  if (cell.Row < 1 || cell.Column < 1 || cell.Column > LastByteColumn) return false;
  const uint32_t offset = CellOffset(cell);
  if (!InSpace(offset)) return false;
  switch (CurrentSpace) {
    case TMemorySpace::Code:
      return Cpu.Code[offset] != Previous.Code[offset];
    case TMemorySpace::XData:
      return Cpu.XData[offset] != Previous.XData[offset];
    case TMemorySpace::IRam:
      return Cpu.IRam[offset] != Previous.IRam[offset];
    case TMemorySpace::Sfr:
      return Cpu.SFR[offset] != Previous.SFR[offset];
  }
  return false;
}

std::string TMemoryViewModel::CellText(TMemoryCell cell) const {
  if (cell.Row < 0 || cell.Row >= Rows || cell.Column < 0 || cell.Column > LastByteColumn) return {};
  // Byte column c is headed by the last character of Hex2(c - 1), so column 11 shows A.
  if (cell.Row == 0) return cell.Column == 0 ? "地址" : Hex2(static_cast<unsigned>(cell.Column - 1)).substr(1);
  const uint32_t rowOffset = Start + 16u * static_cast<uint32_t>(cell.Row - 1);
  if (cell.Column == 0) {
    // No address is shown for rows past the last row of the space.
    if (rowOffset > static_cast<uint32_t>(VerticalMax()) * 16) return {};
    // SFR index 0 is address 80H, so the SFR rows are labelled from 0080 upward.
    return Hex4(CurrentSpace == TMemorySpace::Sfr ? rowOffset + 0x80 : rowOffset);
  }
  const uint32_t offset = CellOffset(cell);
  return InSpace(offset) ? Hex2(ByteAt(offset)) : std::string();
}

std::string TMemoryViewModel::RowText(int row) const {
  const std::string address = CellText({row, 0});
  // Header rows and rows without an address give no text; bytes outside the space are left out of
  // the row.
  if (row < 1 || address.empty()) return {};
  std::string text = address + ":";
  for (int c = 1; c <= LastByteColumn; ++c) {
    const std::string byte = CellText({row, c});
    if (!byte.empty()) text += " " + byte;
  }
  return text;
}

std::string TMemoryViewModel::RowChanges(int row) const {
  std::string text;
  for (int c = 1; c <= LastByteColumn; ++c) {
    if (!CellChanged({row, c})) continue;
    const uint32_t offset = CellOffset({row, c});
    // Changed SFR addresses are shifted by 80H, the same way as in the address column.
    text += (text.empty() ? "已改变：" : ", ") + Hex4(CurrentSpace == TMemorySpace::Sfr ? offset + 0x80 : offset);
  }
  return text;
}

// ---------------------------------------------------------------- cursor

TCellRect TMemoryViewModel::CaretRect() const {
  const TCellRect cell = CellRect(Current());
  if (cell.Empty()) return {};
  // The caret is a two-pixel bar inset three pixels, placed one character further right for the
  // low digit.
  return {cell.X + 3 + Digit * W, cell.Y + 1, 2, H};
}

void TMemoryViewModel::Key(TMemoryKey key) {
  switch (key) {
    case TMemoryKey::Left:
      MoveDigit(-1);
      break;
    case TMemoryKey::Right:
      MoveDigit(1);
      break;
    case TMemoryKey::Up:
      MoveRow(-1);
      break;
    case TMemoryKey::Down:
      MoveRow(1);
      break;
  }
  // Every cursor move may have left the current cell out of view horizontally.
  KeepCurrentVisible();
}

void TMemoryViewModel::TypeDigit(int value) {
  const uint32_t offset = CellOffset(Current());
  if (InSpace(offset)) {
    const uint8_t byte = ByteAt(offset);
    const auto digit = static_cast<uint8_t>(value & 0x0F);
    // Digit 0 replaces the high nibble: with byte 3CH and A typed, digit 0 gives ACH and digit 1
    // gives 3AH.
    WriteByte(offset, Digit == 0 ? static_cast<uint8_t>(digit << 4 | (byte & 0x0F))
                                 : static_cast<uint8_t>((byte & 0xF0) | digit));
    if (RepaintCell) RepaintCell(Current());
  }
  // The cursor advances even when the cell is outside the space and nothing was written.
  MoveDigit(1);
  KeepCurrentVisible();
}

void TMemoryViewModel::Press(int x, int y) {
  const TMemoryCell cell = CellAt(x, y);
  if (cell.Row < 1 || cell.Column < 1 || cell.Column > LastByteColumn) return;
  CurRow = cell.Row;
  CurColumn = cell.Column;
  // Digit 0 covers the first character width of the cell; anything to the right of it gives 1.
  Digit = std::min((x - ColumnLeft(cell.Column)) / W, 1);
}

void TMemoryViewModel::MoveDigit(int delta) {
  Digit += delta;
  // Digit runs from 0 to 1; stepping past either end moves to the neighbouring byte.
  if (Digit > 1) {
    Digit = 0;
    MoveColumn(1);
  } else if (Digit < 0) {
    Digit = 1;
    MoveColumn(-1);
  }
}

void TMemoryViewModel::MoveColumn(int delta) {
  const int column = CurColumn + delta;
  if (column > LastByteColumn) {
    // Past column 16: column 1 of the next row, scrolled back to the left.
    SetLeftColumn(1);
    CurColumn = 1;
    MoveRow(1);
  } else if (column < Left) {
    // Moving left of the visible columns scrolls one column left; at column 1 the cursor wraps to
    // the last byte of the row above.
    if (Left != 1) {
      SetLeftColumn(Left - 1);
      CurColumn = column;
    } else {
      CurColumn = LastByteColumn;
      MoveRow(-1);
    }
  } else {
    CurColumn = column;
  }
}

void TMemoryViewModel::MoveRow(int delta) {
  const int row = CurRow + delta;
  // Moving past the first or last data row scrolls the view instead of moving the cursor.
  if (row < 1) {
    CurRow = 1;
    ScrollRows(-1);
  } else if (row > Rows - 1) {
    CurRow = Rows - 1;
    ScrollRows(1);
  } else {
    CurRow = row;
  }
}

void TMemoryViewModel::ScrollRows(int delta) {
  // Up: not below 0; down: not beyond the row that shows the space's last 16 bytes.
  const int64_t last = static_cast<int64_t>(VerticalMax()) * 16;
  int64_t wanted = static_cast<int64_t>(Start) + 16 * delta;
  wanted = delta < 0 ? std::max<int64_t>(wanted, 0) : std::min(wanted, last);
  // An unchanged Start, as at the top or bottom of the space, skips both the read and the repaint.
  if (wanted == static_cast<int64_t>(Start)) return;
  Start = static_cast<uint32_t>(wanted);
  Reload();
  RequestRepaintAll();
}

void TMemoryViewModel::KeepCurrentVisible() {
  // AreaWidth is 0 until the first SetAreaSize; after that, a hidden or cut-off cell becomes the
  // leftmost column.
  if (AreaWidth <= 0) return;
  const TCellRect cell = CellRect(Current());
  if (cell.Empty() || cell.X + cell.Width > AreaWidth) SetLeftColumn(CurColumn);
}

// ---------------------------------------------------------------- target

void TMemoryViewModel::WriteByte(uint32_t offset, uint8_t value) {
  ITargetWriter* writer = Cpu.Writer;
  switch (CurrentSpace) {
    case TMemorySpace::Code:
      Cpu.Code[offset] = value;
      // The local image is updated first, then the one byte is sent to the target if a writer is
      // attached.
      if (writer) writer->WriteCodeRange(static_cast<uint16_t>(offset), 1);
      // Only writes to program memory call CodeWritten.
      if (CodeWritten) CodeWritten();
      break;
    case TMemorySpace::XData:
      Cpu.XData[offset] = value;
      if (writer) writer->WriteXDataRange(static_cast<uint16_t>(offset), 1);
      break;
    case TMemorySpace::IRam:
      // Internal RAM offsets wrap at 256 and SFR offsets at 128; an SFR byte is written at address
      // 80H plus its offset.
      Cpu.IRam[offset % 256] = value;
      if (writer) writer->WriteIRamRange(static_cast<uint8_t>(offset % 256), 1);
      break;
    case TMemorySpace::Sfr:
      Cpu.SFR[offset % 128] = value;
      if (writer) writer->WriteSfr(static_cast<uint8_t>(0x80 + offset % 128));
      break;
  }
}

void TMemoryViewModel::Reload() {
  // Nothing is read while the reader is closed or while Start lies past the space.
  if (!Reader.IsOpen() || Start >= SpaceSize()) return;
  const auto count =
      static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(Rows - 1) * 16, SpaceSize() - Start));
  switch (CurrentSpace) {
    case TMemorySpace::Code:
      Reader.ReadCodeRange(static_cast<uint16_t>(Start), count);
      break;
    case TMemorySpace::XData:
      Reader.ReadXDataRange(static_cast<uint16_t>(Start), count);
      break;
    case TMemorySpace::IRam:
      Reader.ReadIRamRange(static_cast<uint8_t>(Start), count);
      break;
    // The SFR space is read as a whole set through ReadSfrSet, whatever Start is.
    case TMemorySpace::Sfr: {
      uint8_t all[16];
      std::fill(std::begin(all), std::end(all), 0xFF);
      Reader.ReadSfrSet(all);
      break;
    }
  }
}

void TMemoryViewModel::MarkChanges() {
  for (int r = 1; r < Rows; ++r) {
    for (int c = 1; c <= LastByteColumn; ++c) {
      const bool now = CellChanged({r, c});
      const bool before = Marks[static_cast<size_t>(r)][static_cast<size_t>(c)] != 0;
      // Cells that are changed now or were marked before are repainted, so a highlight appears or
      // is cleared; the marks then record the new state.
      if ((now || before) && RepaintCell) RepaintCell({r, c});
      Marks[static_cast<size_t>(r)][static_cast<size_t>(c)] = now ? 1 : 0;
    }
  }
}

void TMemoryViewModel::MarkAll() {
  for (auto& row : Marks) {
    row.fill(0);
    // Every byte cell of every row is marked, so the next MarkChanges repaints all of them.
    std::fill(row.begin() + 1, row.begin() + LastByteColumn + 1, uint8_t{1});
  }
}

bool TMemoryViewModel::Marked(TMemoryCell cell) const {
  // Bounds are checked against MaxRows, the size of Marks, rather than the visible Rows.
  if (cell.Row < 0 || cell.Row >= MaxRows || cell.Column < 0 || cell.Column >= Columns) return false;
  return Marks[static_cast<size_t>(cell.Row)][static_cast<size_t>(cell.Column)] != 0;
}

void TMemoryViewModel::SyncMarks() {
  // A full repaint draws every cell as it is now: the marks say so, and a
  // cell that scrolled into view red loses its colour at the next step.
  for (int r = 1; r < MaxRows; ++r)
    for (int c = 1; c <= LastByteColumn; ++c)
      Marks[static_cast<size_t>(r)][static_cast<size_t>(c)] = r < Rows && CellChanged({r, c}) ? 1 : 0;
}

void TMemoryViewModel::RequestRepaintAll() {
  SyncMarks();
  if (RepaintAll) RepaintAll();
}

void TMemoryViewModel::ScrollTrack(int position) {
  Tracking = true;
  // Dragging moves only the caption position; Start changes when the drag ends.
  TrackPosition = std::clamp(position, 0, VerticalMax());
}

void TMemoryViewModel::ScrollEnd(int position) {
  Tracking = false;
  // The scroll position counts rows: position 123H sets Start to 1230H.
  Start = static_cast<uint32_t>(std::clamp(position, 0, VerticalMax())) * 16;
  Reload();
  MarkAll();
  RequestRepaintAll();
}

}  // namespace wb51
