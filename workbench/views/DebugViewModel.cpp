/*
 * Builds the debug window's row table in three modes: source lines, source lines each followed by
 * the disassembly of their code, or plain disassembly from an address. It reads the CPU's code
 * image and the module line tables of the object file. Changes to the mode, module, top line or
 * top address go through RepaintText, which rebuilds the rows and then calls the TextChanged and
 * GutterChanged hooks. Row queries, gutter marks and breakpoint toggling read that table, so they
 * see what the last rebuild produced. Instructions cannot be decoded backwards, so scrolling up
 * walks forward again from an anchor: a history address plus a count of instructions.
 */
#include "views/DebugViewModel.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/GbkText.h"
#include "mcu/Cpu.h"
#include "mcu/Disassembler.h"
#include "objcode/Omf.h"

namespace wb51 {

namespace {

constexpr int TabWidth = 8;
// These caps stop a forward walk after that many instructions, so a far-off target cannot loop for
// long.
constexpr int32_t FollowWalkLimit = 32768;
constexpr int32_t CountWalkLimit = 65535;

// UTF-8 continuation bytes have the top bits 10 and never start a character, so column counts and
// horizontal offsets skip them.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A source line for display (object and source texts are kept as found,
// usually GBK): decoded to UTF-8, tabs expanded to the next
// multiple of eight columns (a column being one character).
std::string SourceRowText(const std::string& bytes) {
  // The text is decoded before columns are counted, so a multibyte character counts as one column.
  const std::string text = FileTextToUtf8(bytes);
  std::string out;
  out.reserve(text.size());
  int column = 0;
  for (char c : text) {
    if (c == '\t') {
      // The do-while always emits at least one space. A tab at column 3 gives 5 spaces and reaches
      // 8; a tab at column 8 gives 8 spaces and reaches 16.
      do {
        out.push_back(' ');
        ++column;
      } while (column % TabWidth != 0);
      continue;
    }
    // Line ends are dropped and take no column.
    if (c == '\r' || c == '\n') continue;
    out.push_back(c);
    if (!IsContinuationByte(c)) ++column;
  }
  return out;
}

}  // namespace

// The table is sized to MaxRows once, so SetRow and the row queries index it directly and never
// grow it.
TDebugViewModel::TDebugViewModel(const TCPU& cpu, const TOmf& omf, TLongIntList& breakpoints)
    : Cpu(cpu), Omf(omf), Breakpoints(breakpoints), Rows(MaxRows) {}

// ---------------------------------------------------------------- state

void TDebugViewModel::SetViewMode(TViewMode mode) { Mode = mode; }

bool TDebugViewModel::HasSource() const { return Module && !Module->SourceLines.empty(); }

// A module that already has source is kept. Otherwise the first module in Omf.Modules with source
// lines is taken, or null when none has any.
void TDebugViewModel::EnsureModule() {
  if (HasSource()) return;
  Module = nullptr;
  for (const auto& module : Omf.Modules) {
    if (!module->SourceLines.empty()) {
      Module = module.get();
      return;
    }
  }
}

void TDebugViewModel::SelectMode(TViewMode mode) {
  const TViewMode before = Mode;
  SetViewMode(mode);
  if (Mode != TViewMode::Disasm && !HasSource()) EnsureModule();
  // From source to disassembly, the disassembly starts at the code of the
  // first line on screen that has code, so the view stays where it was.
  if (Mode == TViewMode::Disasm && before != TViewMode::Disasm && HasSource()) {
    // Lines whose LineAddress is -1 have no code and are skipped. When no line from the top down
    // has code, Top is left as it was.
    for (int i = TopLineIndex; i < LineCount(); ++i) {
      if (LineAddress(i) >= 0) {
        Top = LineAddress(i);
        break;
      }
    }
  }
  RepaintText();
}

void TDebugViewModel::ShowModule(const TDefModuleInfo* module) {
  Module = module;
  SetTopLine(0);
  RepaintText();
}

void TDebugViewModel::SetTopAddress(int32_t address) {
  address = std::max<int32_t>(address, 0);
  if (address == Top) return;
  Top = address;
  RepaintText();
}

void TDebugViewModel::SetTopLine(int32_t line) {
  line = std::max<int32_t>(line, 0);
  if (line == TopLineIndex) return;
  TopLineIndex = line;
  RepaintText();
}

void TDebugViewModel::SetMetrics(int lineHeight, int charWidth) {
  RowHeight = std::max(lineHeight, 1);
  ColumnWidth = std::max(charWidth, 1);
}

// The clamp keeps every loop of the form r <= GutterRows inside the row table. A value of -1 makes
// those loops build nothing.
void TDebugViewModel::SetGutterRowCount(int count) { GutterRows = std::clamp(count, -1, MaxRows - 1); }

// Example: 300 pixels at 14 per row gives (298 / 14) - 1 = 20, so rows 0..20 fit. The last of them
// lies at y 282..296. RowHeight is never below 1, so the division is defined.
void TDebugViewModel::SetAreaHeight(int pixels) { SetGutterRowCount((pixels - 2) / RowHeight - 1); }

void TDebugViewModel::SetCaret(int row, int column) {
  CaretR = std::max(row, 0);
  CaretC = std::max(column, 0);
}

void TDebugViewModel::ClampCaret(int width, int height) {
  // The caret moves to the last column that fits whole. A width of 100 at 7 pixels per column
  // gives column 13, which ends at pixel 98.
  if (width < (CaretC + 1) * ColumnWidth) CaretC = std::max(width / ColumnWidth - 1, 0);
  if (height < (CaretR + 1) * RowHeight + 2) CaretR = std::max((height - 2) / RowHeight - 1, 0);
}

// ---------------------------------------------------------------- rows

int TDebugViewModel::LineCount() const { return Module ? static_cast<int>(Module->SourceLines.size()) : 0; }

int32_t TDebugViewModel::LineAddress(int index) const {
  // A line index outside the Lines table answers -1, the same as a line without code.
  if (!Module || index < 0 || index >= Module->Lines.Count()) return -1;
  return Module->Lines[index];
}

void TDebugViewModel::SetRow(int r, int32_t line, int32_t address, std::string text, TRowColour colour) {
  TRowEntry& e = Rows[static_cast<size_t>(r)];
  e.Row = {line, address};
  e.Text = std::move(text);
  e.Colour = colour;
}

void TDebugViewModel::BuildRows() {
  // Without a module that has source, every mode falls back to disassembly here.
  if (!HasSource()) Mode = TViewMode::Disasm;
  Built = 0;
  switch (Mode) {
    case TViewMode::Source:
      BuildSourceRows();
      break;
    case TViewMode::Mixed:
      BuildMixedRows();
      break;
    default:
      BuildDisasmRows();
      break;
  }
  // Rows past the last one built are blanked, so rows from a longer earlier mode never linger.
  for (int r = Built; r < MaxRows; ++r) SetRow(r, -1, -1, std::string(), TRowColour::WindowText);
}

void TDebugViewModel::RepaintText() {
  BuildRows();
  if (TextChanged) TextChanged();
  if (GutterChanged) GutterChanged();
}

void TDebugViewModel::BuildSourceRows() {
  const int count = LineCount();
  // A line without code keeps Line at -1 as well as Address. Source-mode gutter numbers therefore
  // come from TopLineIndex, not from Row.Line.
  for (int r = 0; r <= GutterRows && TopLineIndex + r < count; ++r) {
    const int i = TopLineIndex + r;
    const int32_t address = LineAddress(i);
    const bool code = address != -1;
    SetRow(r, code ? i + 1 : -1, code ? address : -1, SourceRowText(Module->SourceLines[static_cast<size_t>(i)]),
           TRowColour::WindowText);
    Built = r + 1;
  }
}

void TDebugViewModel::BuildMixedRows() {
  const int count = LineCount();
  int r = 0;
  int k = 0;
  char buffer[DisasmBufferSize];
  // k counts the source lines used and r counts the rows filled. Stopping right after a source row
  // keeps code rows from running past the window.
  while (r <= GutterRows && TopLineIndex + k < count) {
    const int i = TopLineIndex + k;
    SetRow(r, i + 1, -1, SourceRowText(Module->SourceLines[static_cast<size_t>(i)]), TRowColour::MixedSource);
    int32_t a = LineAddress(i);
    ++k;
    ++r;
    Built = r;
    if (r > GutterRows) break;
    if (a == -1) continue;
    // The line's code ends where the next line with code begins, or at the
    // module's end when no later line has code.
    int32_t end = -1;
    for (int j = TopLineIndex + k; j < Module->Lines.Count(); ++j) {
      if (Module->Lines[j] != -1) {
        end = Module->Lines[j];
        break;
      }
    }
    // When no later line has code and the module has no valid code range, end stays -1. No code
    // rows follow the source row then.
    if (end == -1 && Module->CodeEnd >= Module->CodeBegin) end = Module->CodeEnd;
    while (a < end && r <= GutterRows) {
      const uint16_t next = DisassembleInto(Cpu.Code, static_cast<uint16_t>(a), buffer);
      SetRow(r, -1, a, buffer, TRowColour::MixedCode);
      a = next;
      ++r;
      Built = r;
    }
  }
}

void TDebugViewModel::BuildDisasmRows() {
  const bool open = LinkOpen && LinkOpen();
  int32_t a = Top;
  char buffer[DisasmBufferSize];
  // The 16-byte aligned block of each row, such as 0120H for 0123H, is read only while the link is
  // open and the hook is set. It is read only when the cache map does not report it valid, and at
  // most once per rebuild.
  std::vector<uint16_t> tried;  // blocks whose reading failed are not asked for again in this pass
  for (int r = 0; r <= GutterRows; ++r) {
    const uint16_t address = static_cast<uint16_t>(a);
    // After the loop this holds the address of the last built row. FollowAddress uses it as the
    // end of the visible range.
    LastRow = a;
    const uint16_t block = static_cast<uint16_t>(address & 0xFFF0);
    if (open && ReadCodeBlock && !Cpu.CodeCacheMap.CodeBlocksValid(block, 7) &&
        std::find(tried.begin(), tried.end(), block) == tried.end()) {
      tried.push_back(block);
      ReadCodeBlock(block);
    }
    const uint16_t next = DisassembleInto(Cpu.Code, address, buffer);
    SetRow(r, -1, a, buffer, TRowColour::WindowText);
    Built = r + 1;
    a = next;
  }
}

TDebugRow TDebugViewModel::Row(int r) const {
  if (r < 0 || r >= MaxRows) return {};
  return Rows[static_cast<size_t>(r)].Row;
}

const std::string& TDebugViewModel::RowText(int r) const {
  // The function-local static gives a reference that stays valid for indexes outside the table.
  static const std::string empty;
  if (r < 0 || r >= MaxRows) return empty;
  return Rows[static_cast<size_t>(r)].Text;
}

TRowColour TDebugViewModel::RowColour(int r) const {
  if (r < 0 || r >= MaxRows) return TRowColour::WindowText;
  return Rows[static_cast<size_t>(r)].Colour;
}

std::string TDebugViewModel::VisibleText(int r) const {
  const std::string& text = RowText(r);
  size_t pos = 0;
  // Each skipped character is a lead byte plus its continuation bytes. With "ab中c" and an offset
  // of 3, the skip passes a, b and the three bytes of 中, leaving "c". A text shorter than the
  // offset yields an empty string.
  for (int skipped = 0; skipped < Offset; ++skipped) {
    if (pos >= text.size()) return std::string();
    ++pos;
    while (pos < text.size() && IsContinuationByte(text[pos])) ++pos;
  }
  return text.substr(pos);
}

std::string TDebugViewModel::Caption() const {
  if (Mode == TViewMode::Disasm) {
    if (ThumbFlag) {
      char caption[32];
      std::snprintf(caption, sizeof caption, "当前地址：%.4X", static_cast<unsigned>(ThumbPosition & 0xFFFF));
      return caption;
    }
    return "反汇编调试";
  }
  return "当前模块：" + (Module ? FileTextToUtf8(Module->Name) : std::string());
}

int TDebugViewModel::ScrollMaximum() const {
  // In disassembly the scroll range covers the whole 64K address space; in source and mixed modes
  // it counts line indexes.
  if (Mode == TViewMode::Disasm) return 65535;
  return std::max(LineCount() - 1, 0);
}

int TDebugViewModel::ScrollPosition() const { return Mode == TViewMode::Disasm ? Top : TopLineIndex; }

std::vector<TGutterRow> TDebugViewModel::GutterMarks() {
  std::vector<TGutterRow> marks;
  if (Mode != TViewMode::Disasm && !Module) {
    Mode = TViewMode::Disasm;
    return marks;
  }
  int last = GutterRows;
  // Source mode stops at the last existing line. With 5 lines, a top line of 3 and 21 rows, last
  // becomes 1 and two marks are made. Mixed and disassembly modes visit every row, including blank
  // ones.
  if (Mode == TViewMode::Source) last = std::min(last, LineCount() - TopLineIndex - 1);
  for (int r = 0; r <= last; ++r) {
    const TDebugRow row = Row(r);
    TGutterRow g;
    g.RunLine = row.Address != -1;
    // The breakpoint and PC marks need an address on the row. Blank rows and source rows without
    // code get neither.
    g.Breakpoint = row.Address != -1 && Breakpoints.IndexOf(row.Address) >= 0;
    g.CurrentPC = row.Address != -1 && row.Address == Cpu.PC;
    if (Mode == TViewMode::Source)
      g.LineNumber = TopLineIndex + r + 1;
    else if (Mode == TViewMode::Mixed)
      g.LineNumber = row.Line;
    marks.push_back(g);
  }
  return marks;
}

// ---------------------------------------------------------------- commands

void TDebugViewModel::ToggleBreakpointAtRow(int r) {
  const int32_t address = RowAddress(r);
  if (address == -1) return;
  // Remove answers negative when the address was absent, and then it is added. Only the gutter
  // changes, so the text is not rebuilt.
  if (Breakpoints.Remove(address) < 0) Breakpoints.Add(address);
  if (GutterChanged) GutterChanged();
}

int32_t TDebugViewModel::HistoryBelow(int32_t address) const {
  // The highest history entry strictly below the address is returned. Example: with {0, 0200H,
  // 0500H} and 0400H it returns 0200H. No match gives 0.
  int32_t best = -1;
  for (int32_t h : History)
    if (h < address && h > best) best = h;
  return best < 0 ? 0 : best;
}

void TDebugViewModel::AddHistory(int32_t address) {
  // History only grows, never holds duplicates, and keeps the 0 it starts with.
  if (std::find(History.begin(), History.end(), address) == History.end()) History.push_back(address);
}

// The view walks forward through the code and never past FFFFH: an
// instruction whose successor would wrap to the bottom of memory ends the walk.
TDebugViewModel::TWalk TDebugViewModel::Walk(int32_t from, int32_t to, int32_t limit) const {
  TWalk walk{from, 0};
  // Each step adds the length of the opcode found at that address. The walk can overshoot a target
  // that is not an instruction start. Example: from 0 with lengths 2, 2, 2 and a target of 5 it
  // stops at 6 after 3 steps.
  while (walk.Address < to && walk.Steps < limit) {
    const int32_t next = walk.Address + InstructionLength[Cpu.Code[walk.Address & 0xFFFF]];
    if (next > 0xFFFF) break;
    walk.Address = next;
    ++walk.Steps;
  }
  return walk;
}

int32_t TDebugViewModel::Advance(int32_t address, int32_t count) const {
  // Only the count and the end of memory stop this walk. Where the next instruction would pass
  // FFFFH, the input address comes back unchanged.
  return Walk(address, INT32_MAX, count).Address;
}

int32_t TDebugViewModel::CountInstructions(int32_t from, int32_t to, int32_t limit) const {
  return Walk(from, to, limit).Steps;
}

void TDebugViewModel::FollowAddress(uint16_t address) {
  // Rows are rebuilt first, so the visibility check below matches the current state.
  BuildRows();
  for (int r = 0; r <= GutterRows; ++r)
    if (Row(r).Address == address) return;

  if (Mode == TViewMode::Source) {
    if (const auto pos = Omf.LineOfAddress(address, true)) {
      Module = pos->Module;
      // Line is 1-based and TopLineIndex is 0-based. When no line holds the address, only the mode
      // changes here, with no repaint.
      TopLineIndex = pos->Line - 1;
      RepaintText();
    } else {
      Mode = TViewMode::Disasm;
    }
    return;
  }
  if (Mode == TViewMode::Mixed) {
    if (const auto pos = Omf.LineAtOrBefore(address)) {
      Module = pos->Module;
      TopLineIndex = std::max(pos->Line - 1, 0);
      RepaintText();
    } else {
      Mode = TViewMode::Disasm;
    }
    return;
  }

  // An address already between the first and the last disassembly row leaves the view alone.
  if (Top <= address && address <= LastRow) return;
  const int32_t candidate = HistoryBelow(address);
  const TWalk walk = Walk(candidate, address, FollowWalkLimit);
  // An exact landing proves the address is an instruction start reachable from the history entry,
  // which then becomes the anchor. Otherwise the address itself joins the history and anchors at 0
  // steps.
  if (walk.Address == address) {
    AnchorAddress = candidate;
    AnchorSteps = walk.Steps;
  } else {
    AddHistory(address);
    AnchorAddress = address;
    AnchorSteps = 0;
  }
  Top = address;
  RepaintText();
}

void TDebugViewModel::ResetView() {
  History.assign(1, 0);
  Top = 0;
  AnchorAddress = 0;
  AnchorSteps = 0;
  LastRow = 0;
  CaretR = 0;
  CaretC = 0;
  Offset = 0;
  TopLineIndex = 0;
  Module = nullptr;
  ThumbFlag = false;
  Mode = TViewMode::Disasm;
  RowHeight = DefaultLineHeight;
  ColumnWidth = DefaultCharWidth;
  RepaintText();
}

void TDebugViewModel::ShowFrom(uint16_t address) {
  ThumbFlag = false;
  Top = address;
  // The shown address becomes its own anchor and a history entry, so scrolling up from it has a
  // known start.
  AnchorAddress = address;
  AnchorSteps = 0;
  AddHistory(address);
  RepaintText();
}

void TDebugViewModel::ReloadCode() {
  // Only the block holding Top is read here. The rebuild that follows fetches any other uncached
  // blocks on screen.
  if (LinkOpen && LinkOpen() && ReadCodeBlock) ReadCodeBlock(static_cast<uint16_t>(Top & 0xFFF0));
  RepaintText();
}

void TDebugViewModel::ScrollDisasm(int n) {
  const int32_t oldTop = Top;
  int32_t top = Top;
  const int32_t count = AnchorSteps + n;
  if (n > 0) {
    int32_t steps = 0;
    // Downward scrolling steps one instruction at a time and stops early when Advance no longer
    // moves. A nearer history entry below the new top then replaces the anchor, and the steps are
    // recounted from it.
    for (; steps < n; ++steps) {
      const int32_t next = Advance(top, 1);
      if (next == top) break;  // end of program memory
      top = next;
    }
    AnchorSteps += steps;
    const int32_t candidate = HistoryBelow(top);
    if (candidate != AnchorAddress) {
      AnchorAddress = candidate;
      AnchorSteps = CountInstructions(candidate, top, CountWalkLimit);
    }
  } else if (count >= 0) {
    AnchorSteps = count;
    top = Advance(AnchorAddress, count);
  } else {
    // Scrolling above the anchor moves the anchor to the history entry below Top and counts its
    // steps to Top. It then subtracts and clamps at 0, so the view stops at that entry.
    AnchorAddress = HistoryBelow(Top);
    AnchorSteps = std::max(CountInstructions(AnchorAddress, Top, CountWalkLimit) + count, 0);
    top = Advance(AnchorAddress, AnchorSteps);
  }
  Top = top;
  if (Top != oldTop) RepaintText();
}

int TDebugViewModel::SourceRowsOnScreen() const {
  int n = 0;
  for (int r = 0; r <= GutterRows; ++r)
    if (Row(r).Line != -1) ++n;
  // Paging always moves, even when one line's code fills the whole window.
  return std::max(n, 1);
}

void TDebugViewModel::ScrollLines(int delta) {
  if (!Module) return;
  SetTopLine(TopLineIndex + delta);
  // SetTopLine already clamps below 0; this keeps the top at or before the last line.
  if (TopLineIndex > LineCount() - 1) SetTopLine(LineCount() - 1);
}

void TDebugViewModel::Key(TDebugKey key, int visibleColumns) {
  const int v = visibleColumns;
  const int oldOffset = Offset;
  switch (key) {
    case TDebugKey::Home:
      CaretC = 0;
      Offset = 0;
      break;
    case TDebugKey::End:
      // Only changes of the horizontal offset repaint at the end; caret moves alone do not.
      CaretC = std::max(v, 0);
      Offset = HorizontalMax;
      break;
    case TDebugKey::Left:
      if (CaretC >= 1)
        --CaretC;
      else if (Offset > 0)
        --Offset;
      break;
    case TDebugKey::Right:
      if (CaretC < v - 1)
        ++CaretC;
      else if (Offset < HorizontalMax - 1)
        ++Offset;
      break;
    case TDebugKey::Space:
      FollowAddress(Cpu.PC);
      break;
    default: {
      if (Mode != TViewMode::Disasm && !Module) break;
      const int rows = GutterRows + 1;
      // Mixed mode scrolls by source lines, so a page there is the number of source lines on
      // screen, not the number of rows.
      const int page = Mode == TViewMode::Mixed ? SourceRowsOnScreen() : rows;
      int scroll = 0;
      if (key == TDebugKey::Up) {
        if (CaretR > 0)
          --CaretR;
        else
          scroll = -1;
      } else if (key == TDebugKey::Down) {
        if (CaretR < GutterRows)
          ++CaretR;
        else
          scroll = 1;
      } else if (key == TDebugKey::PageUp) {
        // The first Page Up moves the caret to the top row; only a press made at the top scrolls.
        if (CaretR != 0)
          CaretR = 0;
        else
          scroll = -page;
      } else if (key == TDebugKey::PageDown) {
        // The GutterRows >= 0 check keeps the caret from being set to row -1 when no row fits.
        if (CaretR != GutterRows && GutterRows >= 0)
          CaretR = GutterRows;
        else
          scroll = page;
      }
      if (scroll == 0) break;
      if (Mode == TViewMode::Disasm)
        ScrollDisasm(scroll);
      else
        ScrollLines(scroll);
      break;
    }
  }
  if (Offset != oldOffset) RepaintText();
}

void TDebugViewModel::VScroll(TScrollCode code, int position) {
  const int rows = GutterRows + 1;
  if (Mode != TViewMode::Disasm) {
    if (!Module) return;
    const int page = Mode == TViewMode::Mixed ? SourceRowsOnScreen() : rows;
    switch (code) {
      case TScrollCode::LineUp:
        SetTopLine(TopLineIndex - 1);
        break;
      case TScrollCode::LineDown:
        SetTopLine(TopLineIndex + 1);
        break;
      case TScrollCode::PageUp:
        SetTopLine(TopLineIndex - page);
        break;
      case TScrollCode::PageDown:
        SetTopLine(TopLineIndex + page);
        break;
      default:
        // Thumb codes and EndScroll all land here and take the position as a line index.
        SetTopLine(position);
        break;
    }
    if (TopLineIndex > LineCount() - 1) SetTopLine(LineCount() - 1);
    return;
  }
  int n = 0;
  switch (code) {
    case TScrollCode::LineUp:
      n = -1;
      break;
    case TScrollCode::LineDown:
      n = 1;
      break;
    case TScrollCode::PageUp:
      n = -rows;
      break;
    case TScrollCode::PageDown:
      n = rows;
      break;
    case TScrollCode::ThumbPosition:
    case TScrollCode::ThumbTrack:
      // While the thumb is dragged only the caption follows. The view moves at EndScroll, and only
      // when the position differs from Top.
      ThumbFlag = true;
      ThumbPosition = position;
      if (TextChanged) TextChanged();  // the caption shows the dragged address
      return;
    case TScrollCode::EndScroll:
      if (ThumbFlag && position != Top) {
        ThumbFlag = false;
        ShowFrom(static_cast<uint16_t>(std::clamp(position, 0, 0xFFFF)));
        return;
      }
      ThumbFlag = false;
      if (TextChanged) TextChanged();
      return;
  }
  ScrollDisasm(n);
}

void TDebugViewModel::HScroll(int position) {
  // The offset is clamped to 0..HorizontalMax, and the text always repaints.
  Offset = std::clamp(position, 0, HorizontalMax);
  RepaintText();
}

}  // namespace wb51
