#pragma once
// The view logic of the debug window, kept free of Qt so it can be tested
// without painting: the view mode, the top line or top address, the row
// table the text area paints (source, mixed and disassembly rows), the
// gutter marks, following an address, the disassembly scroll history,
// the caret and horizontal offset, and the breakpoint toggling on a row.
//
// The window owns one model, forwards its keys, mouse clicks and scroll-bar
// events to it and paints what it describes. The model asks for repaints
// through TextChanged and GutterChanged; it rebuilds its row table
// synchronously whenever its state changes (and the window rebuilds it at
// every paint), so questions about rows always see what is on screen.
//
// Program memory is read from the emulator only through ReadCodeBlock, so
// the model needs no link.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/LongIntList.h"

namespace wb51 {

class TCPU;
class TOmf;
class TDefModuleInfo;

// Colours of the text rows: the window-text colour (source view), the
// source rows of the mixed view (808040H, i.e. red 40H, green 80H,
// blue 80H) and the disassembly rows of the mixed view (black).
// The three ways the debug window shows the program.
enum class TViewMode : uint8_t { Source, Mixed, Disasm };

enum class TRowColour : uint8_t { WindowText, MixedSource, MixedCode };

// What one painted row shows: a 1-based source line and a code address,
// each -1 when absent.
struct TDebugRow {
  int32_t Line = -1;
  int32_t Address = -1;
  bool operator==(const TDebugRow&) const = default;
};

// The marks of one gutter row, drawn in this order: the run-line dot
// (the row has code), the breakpoint, the current-PC pointer, the "%4d"
// line number (-1: none).
struct TGutterRow {
  bool RunLine = false;
  bool Breakpoint = false;
  bool CurrentPC = false;
  int32_t LineNumber = -1;
};

enum class TDebugKey { Home, End, Left, Right, Up, Down, PageUp, PageDown, Space };
enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, EndScroll };

class TDebugViewModel {
 public:
  // The row table has 201 entries and the number of rows is capped to it:
  // a window taller than 201 text rows leaves the space below empty.
  static constexpr int MaxRows = 201;
  static constexpr int HorizontalMax = 100;  // range of the horizontal offset
  static constexpr int DefaultLineHeight = 14;
  static constexpr int DefaultCharWidth = 7;

  TDebugViewModel(const TCPU& cpu, const TOmf& omf, TLongIntList& breakpoints);

  // ---- Hooks ----
  // Whether the emulator link is open (code is read only then). Default: closed.
  std::function<bool()> LinkOpen;
  // Reads 128 bytes of program memory at a 16-byte aligned start from the
  // emulator into the image and marks them in the code cache map.
  std::function<void(uint16_t blockStart)> ReadCodeBlock;
  // The text area and the gutter need repainting (the row table is current).
  std::function<void()> TextChanged;
  std::function<void()> GutterChanged;

  // ---- View state ----
  TViewMode ViewMode() const { return Mode; }
  // Stores the mode as it is (the reset command restores a remembered mode).
  void SetViewMode(TViewMode mode);
  // The mode commands change only the mode: source or mixed without a
  // current module take the first module with source text; disassembly
  // starts at the code of the top source line. The view does not follow the
  // PC. Then the text repaints (and falls back to disassembly when there is
  // still nothing to show).
  void SelectMode(TViewMode mode);
  const TDefModuleInfo* CurrentModule() const { return Module; }
  // The module browser: show a module from its first line.
  void ShowModule(const TDefModuleInfo* module);
  void SetCurrentModule(const TDefModuleInfo* module) { Module = module; }

  int32_t TopAddress() const { return Top; }
  int32_t TopLine() const { return TopLineIndex; }
  // A negative value is taken as 0; a change repaints.
  void SetTopAddress(int32_t address);
  void SetTopLine(int32_t line);

  // Row geometry.
  int LineHeight() const { return RowHeight; }
  int CharWidth() const { return ColumnWidth; }
  void SetMetrics(int lineHeight, int charWidth);
  // Number of visible rows minus 1 (-1: not even one row fits).
  int GutterRowCount() const { return GutterRows; }
  void SetGutterRowCount(int count);
  // From the pixel height of the gutter: rows lie at y = r * line height + 2.
  void SetAreaHeight(int pixels);

  int CaretRow() const { return CaretR; }
  int CaretColumn() const { return CaretC; }
  void SetCaret(int row, int column);
  int HorizontalOffset() const { return Offset; }
  // Caret clamped into a text area of that pixel size.
  void ClampCaret(int width, int height);

  int32_t Anchor() const { return AnchorAddress; }
  int32_t AnchorCount() const { return AnchorSteps; }
  int32_t LastRowAddress() const { return LastRow; }
  const std::vector<int32_t>& AddressHistory() const { return History; }
  bool ThumbMoved() const { return ThumbFlag; }

  // ---- Rows ----
  // Mode fall-back, then the rows of the current mode; rows below the last
  // one built are -1/-1.
  void BuildRows();
  // BuildRows, then TextChanged and GutterChanged.
  void RepaintText();
  // Row r of the table (-1/-1 outside 0..MaxRows-1).
  TDebugRow Row(int r) const;
  int32_t RowAddress(int r) const { return Row(r).Address; }
  int32_t CaretAddress() const { return RowAddress(CaretR); }
  int BuiltRows() const { return Built; }
  // The text of row r (UTF-8, tabs expanded) and its colour.
  const std::string& RowText(int r) const;
  TRowColour RowColour(int r) const;
  // The text of row r without its first horizontal-offset characters.
  std::string VisibleText(int r) const;
  // "当前模块：<name>", "反汇编调试", or "当前地址：%.4X" while the thumb is dragged.
  std::string Caption() const;
  // The vertical scroll bar: 0..maximum, position.
  int ScrollMaximum() const;
  int ScrollPosition() const;

  // The gutter marks of the rows it visits (may switch to disassembly mode
  // when there is no module to show, and then draws nothing).
  std::vector<TGutterRow> GutterMarks();

  // ---- Commands ----
  // Adds the row's address to the breakpoint table or removes it; rows
  // without an address do nothing.
  void ToggleBreakpointAtRow(int r);
  // Brings an address into view in the current mode; source and mixed
  // modes switch to disassembly when no module line holds it.
  void FollowAddress(uint16_t address);
  // Back to the initial state: disassembly from 0000H, history {0}, no module.
  void ResetView();
  // Shows from an address the way a thumb drag ends (SetShowAddr, ShowFromPC).
  void ShowFrom(uint16_t address);
  // The emulator's code at the top of the disassembly is read again.
  void ReloadCode();
  // Keys; visibleColumns = text-area width / character width.
  void Key(TDebugKey key, int visibleColumns);
  void VScroll(TScrollCode code, int position);
  void HScroll(int position);
  // Disassembly scrolling by n instructions (negative: up).
  void ScrollDisasm(int n);

 private:
  int LineCount() const;
  int32_t LineAddress(int index) const;
  void BuildSourceRows();
  void BuildMixedRows();
  void BuildDisasmRows();
  void SetRow(int r, int32_t line, int32_t address, std::string text, TRowColour colour);
  bool HasSource() const;
  void EnsureModule();
  void ScrollLines(int delta);
  int SourceRowsOnScreen() const;
  int32_t HistoryBelow(int32_t address) const;
  void AddHistory(int32_t address);
  // Walks forward by instruction from `from` while below `to`, at most
  // `limit` instructions: where it stopped and how many it took.
  struct TWalk {
    int32_t Address;
    int32_t Steps;
  };
  TWalk Walk(int32_t from, int32_t to, int32_t limit) const;
  int32_t Advance(int32_t address, int32_t count) const;
  int32_t CountInstructions(int32_t from, int32_t to, int32_t limit) const;

  const TCPU& Cpu;
  const TOmf& Omf;
  TLongIntList& Breakpoints;

  TViewMode Mode = TViewMode::Disasm;
  const TDefModuleInfo* Module = nullptr;
  int32_t Top = 0;
  int32_t TopLineIndex = 0;
  int GutterRows = -1;
  int RowHeight = DefaultLineHeight;
  int ColumnWidth = DefaultCharWidth;
  int CaretR = 0;
  int CaretC = 0;
  int Offset = 0;
  int32_t AnchorAddress = 0;
  int32_t AnchorSteps = 0;
  int32_t LastRow = 0;
  std::vector<int32_t> History{0};
  bool ThumbFlag = false;
  int32_t ThumbPosition = 0;

  struct TRowEntry {
    TDebugRow Row;
    std::string Text;
    TRowColour Colour = TRowColour::WindowText;
  };
  std::vector<TRowEntry> Rows;
  int Built = 0;
};

}  // namespace wb51
