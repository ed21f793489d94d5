// The debug window's view logic without painting: rows of the three modes,
// gutter marks, following an address, the disassembly scroll history,
// keys, scroll-bar events and breakpoint toggling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mcu/Cpu.h"
#include "mcu/Disassembler.h"
#include "objcode/Omf.h"
#include "views/DebugViewModel.h"

namespace wb51 {
namespace {

// Program memory:
//   0100: MOV A,#01 (2)   0102: MOV R7,#05 (2)  0104: LCALL 0800 (3)
//   0107: INC A (1)       0108: SJMP 0108 (2)   010A..: NOPs
// Module "MAIN" (C), 0100H..010FH, six lines; line 2 and line 6 have no code.
// Module "UTIL" (ASM), 0800H..0803H, two lines.
class DebugViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cpu = std::make_unique<TCPU>();
    const uint8_t main[] = {0x74, 0x01, 0x7F, 0x05, 0x12, 0x08, 0x00, 0x04, 0x80, 0xFE};
    std::copy(std::begin(main), std::end(main), cpu->Code + 0x0100);
    const uint8_t util[] = {0xE4, 0xF5, 0x30, 0x22};  // CLR A; MOV 30H,A; RET
    std::copy(std::begin(util), std::end(util), cpu->Code + 0x0800);

    auto m = std::make_unique<TDefModuleInfo>();
    m->Name = "MAIN";
    m->SourceName = "main.c";
    m->SourceType = stC;
    m->CodeBegin = 0x0100;
    m->CodeEnd = 0x010F;
    for (int32_t a : {0x0100, -1, 0x0102, 0x0107, 0x0108, -1}) m->Lines.Add(a);
    m->SourceLines = {"a = 1;", "", "f(5);", "a++;", "for (;;)\t;", "}"};
    mainModule = m.get();
    omf.Modules.push_back(std::move(m));

    auto u = std::make_unique<TDefModuleInfo>();
    u->Name = "UTIL";
    u->SourceName = "util.asm";
    u->SourceType = stASM;
    u->CodeBegin = 0x0800;
    u->CodeEnd = 0x0803;
    for (int32_t a : {0x0800, 0x0801}) u->Lines.Add(a);
    u->SourceLines = {"CLR A", "MOV 30H, A"};
    utilModule = u.get();
    omf.Modules.push_back(std::move(u));
    omf.FillLineAddrs();

    model = std::make_unique<TDebugViewModel>(*cpu, omf, breakpoints);
    model->TextChanged = [this] { ++textRepaints; };
    model->GutterChanged = [this] { ++gutterRepaints; };
    model->SetGutterRowCount(9);  // ten rows
  }

  void ShowSource(const TDefModuleInfo* module = nullptr) {
    model->SetCurrentModule(module ? module : mainModule);
    model->SelectMode(TViewMode::Source);
  }

  std::vector<TDebugRow> Rows(int n) const {
    std::vector<TDebugRow> rows;
    for (int r = 0; r < n; ++r) rows.push_back(model->Row(r));
    return rows;
  }

  std::unique_ptr<TCPU> cpu;
  TOmf omf;
  TLongIntList breakpoints;
  TDefModuleInfo* mainModule = nullptr;
  TDefModuleInfo* utilModule = nullptr;
  std::unique_ptr<TDebugViewModel> model;
  int textRepaints = 0;
  int gutterRepaints = 0;
};

TEST_F(DebugViewModelTest, SourceRowsAndGutter) {
  ShowSource();
  EXPECT_EQ(model->ViewMode(), TViewMode::Source);
  EXPECT_EQ(model->Caption(), "当前模块：MAIN");
  EXPECT_EQ(model->ScrollMaximum(), 5);
  const std::vector<TDebugRow> expected = {{1, 0x0100}, {-1, -1}, {3, 0x0102}, {4, 0x0107},
                                           {5, 0x0108}, {-1, -1}, {-1, -1}};
  EXPECT_EQ(Rows(7), expected);
  EXPECT_EQ(model->BuiltRows(), 6);
  EXPECT_EQ(model->RowText(4), "for (;;)        ;") << "tabs expand to the next multiple of eight";
  EXPECT_EQ(model->RowColour(0), TRowColour::WindowText);

  cpu->PC = 0x0102;
  breakpoints.Add(0x0107);
  const std::vector<TGutterRow> marks = model->GutterMarks();
  ASSERT_EQ(marks.size(), 6u) << "only rows up to the last source line are visited";
  for (int r = 0; r < 6; ++r) EXPECT_EQ(marks[static_cast<size_t>(r)].LineNumber, r + 1);
  // A source line without code shows its number but no dot, breakpoint or PC mark.
  EXPECT_FALSE(marks[1].RunLine);
  EXPECT_FALSE(marks[1].Breakpoint);
  EXPECT_FALSE(marks[1].CurrentPC);
  EXPECT_TRUE(marks[0].RunLine);
  EXPECT_TRUE(marks[2].CurrentPC);
  EXPECT_TRUE(marks[3].Breakpoint);
  EXPECT_FALSE(marks[3].CurrentPC);
}

TEST_F(DebugViewModelTest, MixedRows) {
  model->SetCurrentModule(mainModule);
  model->SelectMode(TViewMode::Mixed);
  model->SetGutterRowCount(20);
  model->RepaintText();
  // line 1, its instruction; line 2 (no code); line 3 with two instructions;
  // line 4 one; line 5 up to the module end 010FH; line 6.
  const std::vector<TDebugRow> expected = {{1, -1},      {-1, 0x0100}, {2, -1},      {3, -1},      {-1, 0x0102},
                                           {-1, 0x0104}, {4, -1},      {-1, 0x0107}, {5, -1},      {-1, 0x0108},
                                           {-1, 0x010A}, {-1, 0x010B}, {-1, 0x010C}, {-1, 0x010D}, {-1, 0x010E},
                                           {6, -1},      {-1, -1}};
  EXPECT_EQ(Rows(17), expected);
  EXPECT_EQ(model->RowColour(0), TRowColour::MixedSource);
  EXPECT_EQ(model->RowColour(1), TRowColour::MixedCode);
  EXPECT_EQ(model->RowText(4), Disassemble(*cpu, 0x0102).Text);
  EXPECT_EQ(model->RowText(5).substr(19), "LCALL 0800H");

  cpu->PC = 0x0104;
  const std::vector<TGutterRow> marks = model->GutterMarks();
  ASSERT_EQ(marks.size(), 21u);
  EXPECT_EQ(marks[0].LineNumber, 1);
  EXPECT_FALSE(marks[0].RunLine) << "a source row carries no address in mixed mode";
  EXPECT_EQ(marks[1].LineNumber, -1);
  EXPECT_TRUE(marks[1].RunLine);
  EXPECT_TRUE(marks[5].CurrentPC);
}

TEST_F(DebugViewModelTest, MixedLastLineWithoutModuleEndShowsNoCode) {
  // The last line with code is followed by none, and the module's end lies
  // below its start: no disassembly rows for it.
  mainModule->CodeEnd = 0x0000;
  model->SetCurrentModule(mainModule);
  model->SelectMode(TViewMode::Mixed);
  model->SetGutterRowCount(20);
  model->RepaintText();
  EXPECT_EQ(model->Row(8), (TDebugRow{5, -1}));
  EXPECT_EQ(model->Row(9), (TDebugRow{6, -1}));
  EXPECT_EQ(model->BuiltRows(), 10);
}

TEST_F(DebugViewModelTest, DisassemblyRowsReadUncachedCodeOnlyWhileTheLinkIsOpen) {
  std::vector<uint16_t> reads;
  bool open = false;
  model->LinkOpen = [&] { return open; };
  model->ReadCodeBlock = [&](uint16_t start) {
    reads.push_back(start);
    cpu->CodeCacheMap.MarkCodeBlocks(start, 128, 1);
  };
  model->ShowFrom(0x0100);
  EXPECT_EQ(model->Caption(), "反汇编调试");
  EXPECT_EQ(model->Row(0), (TDebugRow{-1, 0x0100}));
  EXPECT_EQ(model->Row(4), (TDebugRow{-1, 0x0108}));
  EXPECT_EQ(model->RowText(0), Disassemble(*cpu, 0x0100).Text);
  EXPECT_EQ(model->LastRowAddress(), 0x010E);  // 5 instructions, then NOPs
  EXPECT_TRUE(reads.empty());

  open = true;
  model->ShowFrom(0x07F8);
  // Rows 07F8..07FF, then 0800...: one read per uncached 128-byte block start.
  EXPECT_EQ(reads, (std::vector<uint16_t>{0x07F0}));
  reads.clear();
  model->RepaintText();
  EXPECT_TRUE(reads.empty()) << "cached blocks are not read again";
  model->ReloadCode();
  EXPECT_EQ(reads, (std::vector<uint16_t>{0x07F0})) << "refresh reads the top block again";
}

TEST_F(DebugViewModelTest, NoRowsInAWindowLowerThanOneRow) {
  model->SetAreaHeight(10);
  EXPECT_EQ(model->GutterRowCount(), -1);
  for (TViewMode mode : {TViewMode::Source, TViewMode::Mixed, TViewMode::Disasm}) {
    model->SetCurrentModule(mainModule);
    model->SelectMode(mode);
    EXPECT_EQ(model->BuiltRows(), 0) << static_cast<int>(mode);
    EXPECT_TRUE(model->GutterMarks().empty()) << static_cast<int>(mode);
  }
  model->SetAreaHeight(16);
  EXPECT_EQ(model->GutterRowCount(), 0);
  model->SetAreaHeight(100000);
  EXPECT_EQ(model->GutterRowCount(), TDebugViewModel::MaxRows - 1) << "capped to the row table";
}

TEST_F(DebugViewModelTest, ModesFallBackToDisassemblyWithoutSource) {
  TOmf empty;
  TDebugViewModel bare(*cpu, empty, breakpoints);
  bare.SetGutterRowCount(3);
  bare.SelectMode(TViewMode::Source);
  EXPECT_EQ(bare.ViewMode(), TViewMode::Disasm);
  bare.SelectMode(TViewMode::Mixed);
  EXPECT_EQ(bare.ViewMode(), TViewMode::Disasm);
  // With a program, the first module with source becomes current.
  mainModule->SourceLines.clear();
  model->SelectMode(TViewMode::Source);
  EXPECT_EQ(model->ViewMode(), TViewMode::Source);
  EXPECT_EQ(model->CurrentModule(), utilModule);
}

TEST_F(DebugViewModelTest, FollowAddressInSourceMode) {
  ShowSource();
  // On screen: nothing changes.
  model->FollowAddress(0x0107);
  EXPECT_EQ(model->TopLine(), 0);
  EXPECT_EQ(model->CurrentModule(), mainModule);
  // In the other module: it becomes current with the line at the top.
  model->FollowAddress(0x0801);
  EXPECT_EQ(model->CurrentModule(), utilModule);
  EXPECT_EQ(model->TopLine(), 1);
  // An address inside a line (no line starts there) and outside every
  // module: disassembly mode, and following again shows it there.
  model->FollowAddress(0x2000);
  EXPECT_EQ(model->ViewMode(), TViewMode::Disasm);
  model->FollowAddress(0x2000);
  EXPECT_EQ(model->TopAddress(), 0x2000);
  EXPECT_EQ(model->Row(0).Address, 0x2000);
}

TEST_F(DebugViewModelTest, FollowAddressInMixedMode) {
  model->SetCurrentModule(utilModule);
  model->SelectMode(TViewMode::Mixed);
  model->SetGutterRowCount(1);
  model->RepaintText();
  // 0105H lies inside line 3 (0102H); the first line starting above it is
  // line 4, so the view starts at line 3.
  model->FollowAddress(0x0105);
  EXPECT_EQ(model->CurrentModule(), mainModule);
  EXPECT_EQ(model->TopLine(), 2);
  model->FollowAddress(0x0300);
  EXPECT_EQ(model->ViewMode(), TViewMode::Disasm);
}

TEST_F(DebugViewModelTest, FollowAddressInDisassembly) {
  model->RepaintText();
  EXPECT_EQ(model->TopAddress(), 0);
  // On screen (between top and last row): unchanged.
  model->FollowAddress(0x0005);
  EXPECT_EQ(model->TopAddress(), 0);
  // Reached by walking from the history entry 0: anchor 0 and the count.
  model->FollowAddress(0x0104);
  EXPECT_EQ(model->TopAddress(), 0x0104);
  EXPECT_EQ(model->Anchor(), 0);
  EXPECT_EQ(model->AnchorCount(), 0x0100 + 2);  // 256 NOPs, MOV A,# and MOV R7,#
  EXPECT_EQ(model->AddressHistory(), (std::vector<int32_t>{0}));
  // Inside an instruction as decoded from the history: it becomes an entry.
  model->FollowAddress(0x0105);
  model->FollowAddress(0x0106);
  EXPECT_EQ(model->TopAddress(), 0x0104) << "0105H and 0106H were on screen";
  model->ShowFrom(0x0200);
  model->FollowAddress(0x0103);
  EXPECT_EQ(model->TopAddress(), 0x0103);
  EXPECT_EQ(model->Anchor(), 0x0103);
  EXPECT_EQ(model->AnchorCount(), 0);
  EXPECT_EQ(model->AddressHistory(), (std::vector<int32_t>{0, 0x0200, 0x0103}));
}

TEST_F(DebugViewModelTest, ScrollingUpAfterAHistoryEntryMovesOneInstructionPerStep) {
  // Instruction starts from 0 with 3-, 2- and 1-byte instructions mixed.
  const uint8_t code[] = {0x02, 0x00, 0x10, 0x74, 0x01, 0x04, 0x12, 0x01, 0x00, 0x75, 0x30, 0x01, 0x04};
  std::copy(std::begin(code), std::end(code), cpu->Code);
  std::vector<int32_t> starts;
  for (int32_t a = 0; a < 0x0020; a += InstructionLength[cpu->Code[a]]) starts.push_back(a);
  const int32_t startTop = starts[8];
  model->ShowFrom(static_cast<uint16_t>(startTop));
  EXPECT_EQ(model->AddressHistory(), (std::vector<int32_t>{0, startTop}));
  for (int i = 7; i >= 0; --i) {
    model->Key(TDebugKey::Up, 40);  // caret on row 0: scroll one row up
    EXPECT_EQ(model->TopAddress(), starts[static_cast<size_t>(i)]) << i;
  }
  model->ScrollDisasm(-1);
  EXPECT_EQ(model->TopAddress(), 0) << "address 0 stays";
  // Down and up again keep the anchor invariant.
  model->ScrollDisasm(5);
  EXPECT_EQ(model->TopAddress(), starts[5]);
  model->VScroll(TScrollCode::LineUp, 0);
  EXPECT_EQ(model->TopAddress(), starts[4]);
  model->VScroll(TScrollCode::PageDown, 0);  // ten rows
  EXPECT_EQ(model->TopAddress(), starts[14]);
}

TEST_F(DebugViewModelTest, ThumbDragShowsTheAddressAndEndsAsANewAnchor) {
  model->RepaintText();
  model->VScroll(TScrollCode::ThumbTrack, 0x1234);
  EXPECT_EQ(model->Caption(), "当前地址：1234");
  EXPECT_EQ(model->TopAddress(), 0) << "the view moves only when the drag ends";
  model->VScroll(TScrollCode::EndScroll, 0x1234);
  EXPECT_FALSE(model->ThumbMoved());
  EXPECT_EQ(model->TopAddress(), 0x1234);
  EXPECT_EQ(model->Anchor(), 0x1234);
  EXPECT_EQ(model->AnchorCount(), 0);
  EXPECT_EQ(model->AddressHistory().back(), 0x1234);
  EXPECT_EQ(model->Caption(), "反汇编调试");
}

TEST_F(DebugViewModelTest, DisassemblyStopsAtTheEndOfProgramMemory) {
  model->ShowFrom(0xFFFC);  // four NOPs
  model->ScrollDisasm(10);
  EXPECT_EQ(model->TopAddress(), 0xFFFF);
  model->ScrollDisasm(-2);
  EXPECT_EQ(model->TopAddress(), 0xFFFD);
}

TEST_F(DebugViewModelTest, TopLineAndAddressClamp) {
  ShowSource();
  model->SetTopLine(-5);
  EXPECT_EQ(model->TopLine(), 0);
  model->SetTopAddress(-1);
  EXPECT_EQ(model->TopAddress(), 0);
  // Keys and scroll events never leave the top line below the last line.
  model->SetCaret(9, 0);
  for (int i = 0; i < 10; ++i) model->Key(TDebugKey::Down, 40);
  EXPECT_EQ(model->TopLine(), 5);
  model->VScroll(TScrollCode::PageDown, 0);
  EXPECT_EQ(model->TopLine(), 5);
  model->VScroll(TScrollCode::ThumbPosition, 100);
  EXPECT_EQ(model->TopLine(), 5);
  model->VScroll(TScrollCode::PageUp, 0);
  EXPECT_EQ(model->TopLine(), 0);
}

TEST_F(DebugViewModelTest, VerticalKeysMoveTheCaretFirst) {
  ShowSource();
  model->Key(TDebugKey::Down, 40);
  EXPECT_EQ(model->CaretRow(), 1);
  model->Key(TDebugKey::PageDown, 40);
  EXPECT_EQ(model->CaretRow(), 9);
  EXPECT_EQ(model->TopLine(), 0);
  model->Key(TDebugKey::PageUp, 40);
  EXPECT_EQ(model->CaretRow(), 0);
  model->SetCaret(2, 0);
  EXPECT_EQ(model->CaretAddress(), 0x0102);
  model->SetCaret(1, 0);
  EXPECT_EQ(model->CaretAddress(), -1);
}

TEST_F(DebugViewModelTest, HorizontalKeysAndOffset) {
  model->RepaintText();
  struct Step {
    TDebugKey key;
    int column, offset;
  };
  // v = 10 visible columns.
  const Step steps[] = {
      {TDebugKey::Right, 1, 0},
      {TDebugKey::End, 10, 100},
      {TDebugKey::Home, 0, 0},
      {TDebugKey::Left, 0, 0},
  };
  for (const Step& s : steps) {
    model->Key(s.key, 10);
    EXPECT_EQ(model->CaretColumn(), s.column);
    EXPECT_EQ(model->HorizontalOffset(), s.offset);
  }
  model->SetCaret(0, 9);
  model->Key(TDebugKey::Right, 10);
  EXPECT_EQ(model->HorizontalOffset(), 1) << "at the last column the text scrolls";
  model->Key(TDebugKey::Left, 10);
  EXPECT_EQ(model->CaretColumn(), 8);
  model->SetCaret(0, 0);
  model->Key(TDebugKey::Left, 10);
  EXPECT_EQ(model->HorizontalOffset(), 0);
  model->ClampCaret(35, 30);  // 5 columns, 1 row
  EXPECT_EQ(model->CaretColumn(), 0);
  model->SetCaret(3, 8);
  model->ClampCaret(35, 30);
  EXPECT_EQ(model->CaretColumn(), 4);
  EXPECT_EQ(model->CaretRow(), 1);
}

TEST_F(DebugViewModelTest, HorizontalOffsetHidesLeadingCharacters) {
  mainModule->SourceLines = {"abcde", "abcdef", "中文abcd"};
  mainModule->Lines.Clear();
  ShowSource();
  model->HScroll(5);
  EXPECT_EQ(model->VisibleText(0), "") << "a row of five characters draws nothing";
  EXPECT_EQ(model->VisibleText(1), "f");
  EXPECT_EQ(model->VisibleText(2), "d") << "characters, not bytes";
  model->HScroll(0);
  EXPECT_EQ(model->VisibleText(2), "中文abcd");
}

TEST_F(DebugViewModelTest, GbkSourceTextIsDecoded) {
  mainModule->SourceLines = {std::string("\xD6\xD0\xCE\xC4;")};  // "中文;" in GBK
  ShowSource();
  EXPECT_EQ(model->RowText(0), "中文;");
}

TEST_F(DebugViewModelTest, BreakpointToggling) {
  ShowSource();
  breakpoints.Add(0x0800);
  const int before = gutterRepaints;
  model->ToggleBreakpointAtRow(2);
  model->ToggleBreakpointAtRow(4);
  EXPECT_EQ(breakpoints.Items(), (std::vector<int32_t>{0x0800, 0x0102, 0x0108}));
  EXPECT_GT(gutterRepaints, before);
  model->ToggleBreakpointAtRow(2);
  EXPECT_EQ(breakpoints.Items(), (std::vector<int32_t>{0x0800, 0x0108})) << "twice removes it, order kept";
  // Rows without an address refuse: a source line without code, an empty
  // row, a row outside the table, a source row in mixed mode.
  for (int r : {1, 8, -1, 500}) model->ToggleBreakpointAtRow(r);
  model->SelectMode(TViewMode::Mixed);
  model->ToggleBreakpointAtRow(0);
  EXPECT_EQ(breakpoints.Items(), (std::vector<int32_t>{0x0800, 0x0108}));
  model->ToggleBreakpointAtRow(1);  // the instruction at 0100H
  EXPECT_EQ(breakpoints.Items(), (std::vector<int32_t>{0x0800, 0x0108, 0x0100}));
}

TEST_F(DebugViewModelTest, ResetView) {
  ShowSource();
  model->SetTopLine(3);
  model->SetMetrics(20, 10);
  model->SetCaret(2, 3);
  model->HScroll(4);
  model->SelectMode(TViewMode::Disasm);
  model->ShowFrom(0x0400);
  model->ResetView();
  EXPECT_EQ(model->ViewMode(), TViewMode::Disasm);
  EXPECT_EQ(model->CurrentModule(), nullptr);
  EXPECT_EQ(model->TopAddress(), 0);
  EXPECT_EQ(model->TopLine(), 0);
  EXPECT_EQ(model->AddressHistory(), (std::vector<int32_t>{0}));
  EXPECT_EQ(model->CaretRow(), 0);
  EXPECT_EQ(model->CaretColumn(), 0);
  EXPECT_EQ(model->HorizontalOffset(), 0);
  EXPECT_EQ(model->LineHeight(), 14);
  EXPECT_EQ(model->CharWidth(), 7);
}

TEST_F(DebugViewModelTest, SpaceFollowsThePc) {
  ShowSource();
  cpu->PC = 0x0800;
  model->Key(TDebugKey::Space, 40);
  EXPECT_EQ(model->CurrentModule(), utilModule);
  EXPECT_EQ(model->TopLine(), 0);
}

}  // namespace
}  // namespace wb51
