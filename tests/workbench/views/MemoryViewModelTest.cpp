// The memory window's model without a display: spaces and their start
// address, cell texts, change marks and the repaints they ask for, digit
// entry written to the image and the emulator, cursor movement with its
// scrolling, the scroll caption, reloads only while the link is open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mcu/Cpu.h"
#include "support/RecordingTarget.h"
#include "views/MemoryViewModel.h"

namespace wb51 {
namespace {

test::TRecordingTarget Closed() {
  test::TRecordingTarget link;
  link.Open = false;
  return link;
}

// A model on two images at W 12, H 18 (a row pitch of 21) with a grid of
// 5 table rows (4 data rows) and room for every column.
struct TBench {
  std::unique_ptr<TCPU> Cpu = std::make_unique<TCPU>();
  std::unique_ptr<TCPU> Previous = std::make_unique<TCPU>();
  test::TRecordingTarget Link = Closed();
  std::unique_ptr<TMemoryViewModel> Model;
  int FullRepaints = 0;
  std::vector<TMemoryCell> Repainted;
  bool CodeWritten = false;

  explicit TBench(uint16_t pc = 0) {
    Cpu->PC = pc;
    Cpu->Writer = &Link;
    Model = std::make_unique<TMemoryViewModel>(*Cpu, *Previous, Link);
    Model->RepaintAll = [this] { ++FullRepaints; };
    Model->RepaintCell = [this](TMemoryCell c) { Repainted.push_back(c); };
    Model->CodeWritten = [this] { CodeWritten = true; };
    Model->SetMetrics(7, 14);  // raised to the minimum 12 x 18
    Model->SetAreaSize(2000, 5 * 21);
    FullRepaints = 0;
    Repainted.clear();
  }
  TMemoryViewModel& M() { return *Model; }
};

TEST(MemoryViewModelTest, StartsAtThePcInProgramMemory) {
  TBench b(0x1234);
  EXPECT_EQ(b.M().Space(), TMemorySpace::Code);
  EXPECT_EQ(b.M().StartAddress(), 0x1230u);
  EXPECT_EQ(b.M().Caption(), "程序存储区");
  EXPECT_EQ(b.M().RowCount(), 5);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 1}));
  EXPECT_EQ(b.M().DigitPosition(), 0);
  EXPECT_EQ(b.M().CharWidth(), 12);
  EXPECT_EQ(b.M().CharHeight(), 18);
}

TEST(MemoryViewModelTest, SpacesCaptionsAndTheStartKeptInside) {
  const struct {
    TMemorySpace Space;
    const char* Caption;
    int VerticalMax;
    uint32_t StartFrom1230;
  } cases[] = {
      {TMemorySpace::Code, "程序存储区", 4095, 0x1230},
      {TMemorySpace::XData, "数据存储区", 4095, 0x1230},
      {TMemorySpace::IRam, "CPU内部存储区", 15, 0xE0},
      {TMemorySpace::Sfr, "特殊寄存器区", 7, 0x60},  // register 0E0H first
  };
  for (const auto& c : cases) {
    TBench b(0x1230);
    b.M().SelectSpace(c.Space);
    EXPECT_EQ(b.M().Caption(), c.Caption);
    EXPECT_EQ(b.M().VerticalMax(), c.VerticalMax);
    EXPECT_EQ(b.M().StartAddress(), c.StartFrom1230);
    EXPECT_EQ(b.FullRepaints, 1);
  }
  // The last row of program memory moves up one row too.
  TBench b(0xFFF0);
  b.M().SetSpace(TMemorySpace::Code);
  EXPECT_EQ(b.M().StartAddress(), 0xFFE0u);
}

TEST(MemoryViewModelTest, CellTextsOfEachSpace) {
  TBench b;
  b.Cpu->Code[0x0001] = 0x02;
  b.Cpu->SFR[0] = 0xFF;  // P0
  b.Cpu->SFR[0x7F] = 0x5A;
  EXPECT_EQ(b.M().CellText({0, 0}), "地址");
  EXPECT_EQ(b.M().CellText({0, 1}), "0");
  EXPECT_EQ(b.M().CellText({0, 16}), "F");
  EXPECT_EQ(b.M().CellText({0, 17}), "");
  EXPECT_EQ(b.M().CellText({1, 0}), "0000");
  EXPECT_EQ(b.M().CellText({2, 0}), "0010");
  EXPECT_EQ(b.M().CellText({1, 2}), "02");
  EXPECT_EQ(b.M().CellText({1, 17}), "");
  EXPECT_EQ(b.M().RowText(1), "0000: 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

  // SFR area: addresses 0080..00F0, the first byte is the register at 80H.
  b.M().SelectSpace(TMemorySpace::Sfr);
  b.M().SetStartAddress(0);
  EXPECT_EQ(b.M().CellText({1, 0}), "0080");
  EXPECT_EQ(b.M().CellText({1, 1}), "FF");
  b.M().SetStartAddress(0x70);
  EXPECT_EQ(b.M().CellText({1, 0}), "00F0");
  EXPECT_EQ(b.M().CellText({1, 16}), "5A");
  EXPECT_EQ(b.M().CellText({2, 0}), "");  // beyond the space: neither address nor bytes
  EXPECT_EQ(b.M().CellText({2, 1}), "");
  EXPECT_EQ(b.M().RowText(2), "");

  // Internal RAM from E0H with four data rows: rows 3 and 4 stay blank.
  b.M().SelectSpace(TMemorySpace::IRam);
  b.M().SetStartAddress(0xE0);
  EXPECT_EQ(b.M().CellText({2, 0}), "00F0");
  EXPECT_EQ(b.M().CellText({3, 0}), "");
  EXPECT_EQ(b.M().CellText({4, 5}), "");
  // An entered address is not checked against the space.
  b.M().SetStartAddress(0x12345);
  EXPECT_EQ(b.M().StartAddress(), 0x2340u);
  EXPECT_EQ(b.M().CellText({1, 0}), "");
}

TEST(MemoryViewModelTest, ChangedBytesAreMarkedAndOnlyTheirCellsRepainted) {
  TBench b;
  b.M().SelectSpace(TMemorySpace::IRam);
  b.M().SetStartAddress(0x30);
  b.Repainted.clear();
  b.M().MarkChanges();  // nothing differs: nothing to repaint
  EXPECT_TRUE(b.Repainted.empty());

  // A step changes 31H and 45H.
  b.Cpu->SnapshotState(*b.Previous);
  b.Cpu->IRam[0x31] = 7;
  b.Cpu->IRam[0x45] = 9;
  b.M().MarkChanges();
  EXPECT_EQ(b.Repainted, (std::vector<TMemoryCell>{{1, 2}, {2, 6}}));
  EXPECT_TRUE(b.M().CellChanged({1, 2}));
  EXPECT_TRUE(b.M().Marked({2, 6}));
  EXPECT_EQ(b.M().RowChanges(1), "已改变：0031");

  // The next step changes only 45H again: 31H is repainted black, 45H red.
  b.Cpu->SnapshotState(*b.Previous);
  b.Cpu->IRam[0x45] = 10;
  b.Repainted.clear();
  b.M().MarkChanges();
  EXPECT_EQ(b.Repainted, (std::vector<TMemoryCell>{{1, 2}, {2, 6}}));
  EXPECT_FALSE(b.M().CellChanged({1, 2}));
  EXPECT_TRUE(b.M().CellChanged({2, 6}));

  // A step that changes nothing repaints only the cell that loses its red.
  b.Cpu->SnapshotState(*b.Previous);
  b.Repainted.clear();
  b.M().MarkChanges();
  EXPECT_EQ(b.Repainted, (std::vector<TMemoryCell>{{2, 6}}));
  b.Repainted.clear();
  b.M().MarkChanges();
  EXPECT_TRUE(b.Repainted.empty());

  // After every mark is set the next marking repaints every byte cell once.
  b.M().MarkAll();
  b.M().MarkChanges();
  EXPECT_EQ(b.Repainted.size(), 4u * 16u);
}

TEST(MemoryViewModelTest, ARowScrolledIntoViewRedLosesItsColourAtTheNextStep) {
  TBench b;
  b.M().SelectSpace(TMemorySpace::XData);
  b.Cpu->SnapshotState(*b.Previous);
  b.Cpu->XData[0x0040] = 1;  // changed, below the four rows shown
  b.M().MarkChanges();
  b.M().Key(TMemoryKey::Down);
  b.M().Key(TMemoryKey::Down);
  b.M().Key(TMemoryKey::Down);
  b.M().Key(TMemoryKey::Down);  // scrolls: 0040 is the last row now
  EXPECT_EQ(b.M().StartAddress(), 0x10u);
  EXPECT_TRUE(b.M().CellChanged({4, 1}));
  b.Cpu->SnapshotState(*b.Previous);  // a step that leaves it
  b.Repainted.clear();
  b.M().MarkChanges();
  EXPECT_EQ(b.Repainted, (std::vector<TMemoryCell>{{4, 1}}));
}

TEST(MemoryViewModelTest, DigitsAreWrittenToTheImageAndTheEmulator) {
  TBench b(0x0100);
  b.M().TypeDigit(5);
  EXPECT_EQ(b.Cpu->Code[0x0100], 0x50);
  EXPECT_EQ(b.M().DigitPosition(), 1);
  b.M().TypeDigit(0xA);
  EXPECT_EQ(b.Cpu->Code[0x0100], 0x5A);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 2}));  // the next byte's high digit
  EXPECT_EQ(b.M().DigitPosition(), 0);
  EXPECT_TRUE(b.CodeWritten);
  EXPECT_EQ(b.Link.Calls, (std::vector<std::string>{"wcode 0100 1", "wcode 0100 1"}));
  EXPECT_EQ(b.Repainted, (std::vector<TMemoryCell>{{1, 1}, {1, 1}}));

  // On column 16's low digit the next digit moves to column 1 of the next row.
  b.M().Press(b.M().CellRect({1, 16}).X + 12, b.M().CellRect({1, 16}).Y + 3);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 16}));
  EXPECT_EQ(b.M().DigitPosition(), 1);
  b.M().TypeDigit(3);
  EXPECT_EQ(b.Cpu->Code[0x010F], 0x03);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{2, 1}));

  const struct {
    TMemorySpace Space;
    uint32_t Start;
    const char* Call;
  } spaces[] = {{TMemorySpace::XData, 0x2000, "wxdata 2000 1"},
                {TMemorySpace::IRam, 0x40, "wiram 0040 1"},
                {TMemorySpace::Sfr, 0x10, "wsfr 0090 1"}};
  for (const auto& c : spaces) {
    TBench s;
    s.M().SelectSpace(c.Space);
    s.M().SetStartAddress(c.Start);
    s.M().TypeDigit(0xC);
    s.M().TypeDigit(0x3);
    EXPECT_EQ(s.M().ByteAt(c.Start), 0xC3);
    EXPECT_EQ(s.Link.Calls.back(), c.Call);
    EXPECT_FALSE(s.CodeWritten);
  }
  // Beyond the space nothing is written.
  TBench s;
  s.M().SelectSpace(TMemorySpace::IRam);
  s.M().SetStartAddress(0x100);
  s.M().TypeDigit(1);
  EXPECT_TRUE(s.Link.Calls.empty());
}

TEST(MemoryViewModelTest, RowMovementScrollsAtTheEdges) {
  TBench b;
  b.M().Key(TMemoryKey::Up);  // row 1 at 0000: stays
  EXPECT_EQ(b.M().StartAddress(), 0u);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 1}));
  for (int i = 0; i < 3; ++i) b.M().Key(TMemoryKey::Down);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{4, 1}));
  EXPECT_EQ(b.M().StartAddress(), 0u);
  b.M().Key(TMemoryKey::Down);  // the last data row: one row down
  EXPECT_EQ(b.M().Current(), (TMemoryCell{4, 1}));
  EXPECT_EQ(b.M().StartAddress(), 0x10u);
  // Down until FFF0H is the first data row, then the view stays.
  for (int i = 0; i < 5000; ++i) b.M().Key(TMemoryKey::Down);
  EXPECT_EQ(b.M().StartAddress(), 0xFFF0u);
  EXPECT_EQ(b.M().ScrollPosition(), 4095);
  b.M().Key(TMemoryKey::Up);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{3, 1}));

  // Left of column 1 goes to column 16 of the previous row.
  TBench c;
  c.M().Key(TMemoryKey::Down);
  c.M().Key(TMemoryKey::Left);
  EXPECT_EQ(c.M().Current(), (TMemoryCell{1, 16}));
  EXPECT_EQ(c.M().DigitPosition(), 1);
  c.M().Key(TMemoryKey::Right);
  c.M().Key(TMemoryKey::Right);
  EXPECT_EQ(c.M().Current(), (TMemoryCell{2, 1}));
}

TEST(MemoryViewModelTest, ColumnsScrollToKeepTheCursorVisible) {
  TBench b;
  // Room for the address column and five byte columns: 48 + 1 + 5 * 25.
  b.M().SetAreaSize(48 + 1 + 5 * 25, 5 * 21);
  for (int i = 0; i < 10; ++i) b.M().Key(TMemoryKey::Right);  // column 6, high digit
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 6}));
  EXPECT_EQ(b.M().LeftColumn(), 6);
  EXPECT_TRUE(b.M().CellRect({1, 2}).Empty());  // scrolled out of view
  // Moving left of the left column scrolls one column left.
  b.M().Key(TMemoryKey::Left);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 5}));
  EXPECT_EQ(b.M().LeftColumn(), 5);
  // Past column 16: back to the left column 1 on the next row.
  b.M().Press(b.M().CellRect({1, 5}).X, b.M().CellRect({1, 5}).Y);
  b.M().SetLeftColumn(12);
  b.M().Press(b.M().CellRect({1, 16}).X + 14, b.M().CellRect({1, 16}).Y);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 16}));
  b.M().Key(TMemoryKey::Right);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{2, 1}));
  EXPECT_EQ(b.M().LeftColumn(), 1);
}

TEST(MemoryViewModelTest, GeometryCaretAndHitTest) {
  TBench b;
  EXPECT_EQ(b.M().CellRect({0, 0}), (TCellRect{0, 0, 48, 20}));
  EXPECT_EQ(b.M().CellRect({1, 1}), (TCellRect{49, 21, 24, 20}));
  EXPECT_EQ(b.M().CellRect({2, 3}), (TCellRect{49 + 2 * 25, 42, 24, 20}));
  EXPECT_EQ(b.M().CellRect({1, 17}).Width, 16 * 12);
  EXPECT_EQ(b.M().CaretRect(), (TCellRect{49 + 3, 22, 2, 18}));
  b.M().Key(TMemoryKey::Right);
  EXPECT_EQ(b.M().CaretRect(), (TCellRect{49 + 3 + 12, 22, 2, 18}));
  EXPECT_EQ(b.M().CellAt(50, 25), (TMemoryCell{1, 1}));
  EXPECT_EQ(b.M().CellAt(10, 25), (TMemoryCell{1, 0}));
  EXPECT_EQ(b.M().CellAt(10, 5 * 21 + 1).Row, -1);
  // A press in the address column or the header changes nothing.
  b.M().Press(10, 25);
  b.M().Press(60, 5);
  EXPECT_EQ(b.M().Current(), (TMemoryCell{1, 1}));
  b.M().Press(49 + 25 + 20, 43);  // second half of column 2: the low digit
  EXPECT_EQ(b.M().Current(), (TMemoryCell{2, 2}));
  EXPECT_EQ(b.M().DigitPosition(), 1);
}

TEST(MemoryViewModelTest, RowsFollowTheHeight) {
  TBench b;
  b.Link.Open = true;
  b.M().SetAreaSize(2000, 10 * 21 + 5);  // ten rows: reload and repaint
  EXPECT_EQ(b.M().RowCount(), 10);
  EXPECT_EQ(b.Link.Calls, std::vector<std::string>{"rcode 0000 144"});
  b.M().SetAreaSize(2000, 10);  // at least two rows
  EXPECT_EQ(b.M().RowCount(), 2);
  b.M().SetAreaSize(2000, 500 * 21);  // at most 100 data rows
  EXPECT_EQ(b.M().RowCount(), TMemoryViewModel::MaxRows);

  // A current row beyond the new last row: the last one, one row scrolled.
  TBench c;
  c.M().SetAreaSize(2000, 8 * 21);
  for (int i = 0; i < 6; ++i) c.M().Key(TMemoryKey::Down);
  EXPECT_EQ(c.M().Current().Row, 7);
  c.M().SetAreaSize(2000, 4 * 21);
  EXPECT_EQ(c.M().Current().Row, 3);
  EXPECT_EQ(c.M().StartAddress(), 0x10u);
}

TEST(MemoryViewModelTest, ReloadReadsOnlyWhileTheLinkIsOpen) {
  const struct {
    TMemorySpace Space;
    uint32_t Start;
    const char* Call;
  } cases[] = {{TMemorySpace::Code, 0x1230, "rcode 1230 64"},
               {TMemorySpace::XData, 0x8000, "rxdata 8000 64"},
               {TMemorySpace::IRam, 0xE0, "riram 00E0 32"},  // only what lies in the space
               {TMemorySpace::Sfr, 0x00, "rsfrset 0080 128"}};
  for (const auto& c : cases) {
    TBench b;
    b.M().SelectSpace(c.Space);
    b.M().SetStartAddress(c.Start);
    EXPECT_TRUE(b.Link.Calls.empty());  // closed: nothing is read
    b.Link.Open = true;
    b.M().Reload();
    EXPECT_EQ(b.Link.Calls, std::vector<std::string>{c.Call});
  }
}

TEST(MemoryViewModelTest, ScrollBarCaptionAndEnd) {
  TBench b;
  b.M().ScrollTrack(0x123);
  EXPECT_EQ(b.M().Caption(), "地址：1230");
  EXPECT_EQ(b.M().StartAddress(), 0u);  // the view does not move yet
  b.M().ScrollEnd(0x123);
  EXPECT_EQ(b.M().Caption(), "程序存储区");
  EXPECT_EQ(b.M().StartAddress(), 0x1230u);
  EXPECT_EQ(b.FullRepaints, 1);
  b.M().SelectSpace(TMemorySpace::IRam);
  b.M().ScrollEnd(99);  // beyond the space's last row
  EXPECT_EQ(b.M().StartAddress(), 0xF0u);
}

}  // namespace
}  // namespace wb51
