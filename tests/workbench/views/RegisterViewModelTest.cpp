// The register window's and the register manager's models without a
// display: cells of the built-in set, layout by width, changed marks,
// which SFRs are read after a stop, editing values, and the manager's
// working list with its texts, checks, additions and edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mcu/Cpu.h"
#include "support/RecordingTarget.h"
#include "views/RegisterManagerModel.h"
#include "views/RegisterViewModel.h"

namespace wb51 {
namespace {

struct TImages {
  std::unique_ptr<TCPU> Cpu = std::make_unique<TCPU>();
  std::unique_ptr<TCPU> Previous = std::make_unique<TCPU>();
  TImages() {
    Cpu->LoadDefaultRegisters();
    Previous->LoadDefaultRegisters();
  }
};

std::vector<std::string> Captions(const TRegisterViewModel& m) {
  std::vector<std::string> list;
  for (const TRegisterCell& c : m.Cells()) list.push_back(c.Caption);
  return list;
}

TEST(RegisterViewModelTest, CellsOfTheBuiltInSet) {
  TImages i;
  i.Cpu->PC = 0x0100;
  i.Cpu->SetDPTR(0x1234);
  TRegisterViewModel m(*i.Cpu, *i.Previous);
  m.ShowRegisterValues();
  EXPECT_EQ(Captions(m),
            (std::vector<std::string>{"PC", "0100", "ACC", "00", "PSW", "00", "DPTR", "1234", "SP", "00", "B",
                                      "00", "R0",   "00",  "R1", "00",  "R2", "00",   "R3",   "00", "R4", "00",
                                      "R5", "00",   "R6",  "00", "R7",  "00", "TCON", "00",   "IE", "00"}));
  const TRegisterCell& pcName = m.Cells()[0];
  EXPECT_EQ(pcName.Number, 2000);
  EXPECT_EQ(pcName.ComponentName, "Msc51PC");
  EXPECT_TRUE(pcName.Raised);
  EXPECT_EQ(m.Cells()[1].Number, 3000);
  EXPECT_EQ(m.Cells()[1].ComponentName, "Msc51PCR");
  // DPTR is definition 2: its cells are numbered 2 and 1002.
  EXPECT_EQ(m.Cells()[6].Number, 2);
  EXPECT_EQ(m.Cells()[6].ComponentName, "BDPTR02");
  EXPECT_EQ(m.Cells()[7].Number, 1002);
  EXPECT_EQ(m.Cells()[7].ComponentName, "RDPTR02");
  EXPECT_FALSE(m.Cells()[7].Raised);
  // TCON is definition 18 (12H).
  EXPECT_EQ(m.Cells()[28].ComponentName, "BTCON12");
}

TEST(RegisterViewModelTest, LayoutKeepsNameAndValueOnOneRow) {
  const struct {
    int Width;
    int Columns;
  } cases[] = {{0, 1}, {100, 1}, {143, 1}, {144, 2}, {215, 2}, {216, 2}, {288, 4}, {400, 4}, {432, 6}};
  for (const auto& c : cases) EXPECT_EQ(TRegisterViewModel::ColumnsFor(c.Width), c.Columns) << c.Width;
  // Narrower than 144: one cell per row, each name above its value.
  EXPECT_EQ(TRegisterViewModel::CellPosition(0, 120).Left, 8);
  EXPECT_EQ(TRegisterViewModel::CellPosition(0, 120).Top, 3);
  EXPECT_EQ(TRegisterViewModel::CellPosition(1, 120).Left, 8);
  EXPECT_EQ(TRegisterViewModel::CellPosition(1, 120).Top, 24);
  // Four per row: column 3 of row 1.
  EXPECT_EQ(TRegisterViewModel::CellPosition(6, 300).Left, 2 * 72 + 8);
  EXPECT_EQ(TRegisterViewModel::CellPosition(6, 300).Top, 21 + 3);
}

TEST(RegisterViewModelTest, ChangedValuesAreMarkedUntilAStepLeavesThem) {
  TImages i;
  TRegisterViewModel m(*i.Cpu, *i.Previous);
  m.ShowRegisterValues();
  // A step: ACC and PC change.
  i.Cpu->SnapshotState(*i.Previous);
  i.Cpu->Sfr(sfr::ACC) = 5;
  i.Cpu->PC = 2;
  std::vector<size_t> touched = m.ShowRegisterValues();
  EXPECT_EQ(touched, (std::vector<size_t>{1, 3}));
  EXPECT_TRUE(m.Cells()[1].Changed);
  EXPECT_TRUE(m.Cells()[3].Changed);
  EXPECT_EQ(m.Cells()[3].Caption, "05");
  EXPECT_FALSE(m.Cells()[5].Changed);
  // The next step leaves ACC: black again; the PC moved on, red still.
  i.Cpu->SnapshotState(*i.Previous);
  i.Cpu->PC = 3;
  touched = m.ShowRegisterValues();
  EXPECT_EQ(touched, (std::vector<size_t>{1, 3}));
  EXPECT_FALSE(m.Cells()[3].Changed);
  EXPECT_TRUE(m.Cells()[1].Changed);
  // A step that changes nothing: only the PC loses its red; then nothing is touched.
  i.Cpu->SnapshotState(*i.Previous);
  EXPECT_EQ(m.ShowRegisterValues(), std::vector<size_t>{1});
  EXPECT_FALSE(m.Cells()[1].Changed);
  EXPECT_TRUE(m.ShowRegisterValues().empty());
}

TEST(RegisterViewModelTest, ASetReplacedUnderTheWindowIsNotReadBeyondItsEnd) {
  TImages i;
  TRegisterViewModel m(*i.Cpu, *i.Previous);
  m.ShowRegisterValues();
  // The manager kept two registers; the window is closed only afterwards.
  i.Cpu->RegisterDefs.resize(2);
  i.Previous->RegisterDefs.resize(2);
  m.ShowRegisterValues();
  EXPECT_EQ(m.Cells()[3].Caption, "00");    // ACC is still there
  EXPECT_EQ(m.Cells().back().Caption, "");  // IE is gone
}

TEST(RegisterViewModelTest, WorkingRegistersFollowTheBank) {
  TImages i;
  TRegisterViewModel m(*i.Cpu, *i.Previous);
  i.Cpu->Sfr(sfr::PSW) = psw::RS0;  // bank 1
  i.Cpu->IRam[0x08] = 0x77;
  m.ShowRegisterValues();
  EXPECT_EQ(m.Cells()[13].Caption, "77");        // R0
  EXPECT_EQ(i.Cpu->RegisterDefs[5].Addr, 0x08);  // the manager then lists R0 at 08
  TRegisterManagerModel manager;
  manager.Load(i.Cpu->RegisterDefs);
  EXPECT_EQ(manager.ItemTexts()[5], "R0        08(L)");
}

TEST(RegisterViewModelTest, ReadAfterAStopOnlyTheShownSfrsOutsideTheStopRecord) {
  TImages i;
  TRegisterViewModel builtIn(*i.Cpu, *i.Previous);
  uint8_t map[16];
  // The built-in visible set lives in the stop record or internal RAM.
  EXPECT_FALSE(builtIn.ReadMap(map));
  test::TRecordingTarget reader;
  builtIn.ReadRegisters(reader);
  EXPECT_TRUE(reader.SfrSets.empty());

  // Show P1, TIME0 (8AH/8CH) and RCAP2 but not P3.
  for (const char* name : {"P1", "TIME0", "RCAP2"}) i.Cpu->RegisterDefs[i.Cpu->FindRegister(name)].Visible = 1;
  TRegisterViewModel m(*i.Cpu, *i.Previous);
  m.ReadRegisters(reader);
  ASSERT_EQ(reader.SfrSets.size(), 1u);
  EXPECT_EQ(reader.SfrSets[0], (std::vector<int>{0x8A, 0x8C, 0x90, 0xCA, 0xCB}));
  // Closed: nothing is read and nothing is shown anew.
  reader.Open = false;
  i.Cpu->PC = 9;
  EXPECT_TRUE(m.ReadRegisters(reader).empty());
  EXPECT_EQ(reader.SfrSets.size(), 1u);
}

TEST(RegisterViewModelTest, EditingValues) {
  TImages i;
  TRegisterViewModel m(*i.Cpu, *i.Previous);
  i.Cpu->PC = 0x0123;
  EXPECT_EQ(m.EditValue(0), 0x0123);
  m.ApplyEdit(0, 0x12345);  // entered 12345: PC 2345H
  EXPECT_EQ(i.Cpu->PC, 0x2345);
  m.ApplyEdit(6, 0xBEEF);  // DPTR
  EXPECT_EQ(i.Cpu->GetDPTR(), 0xBEEF);
  EXPECT_EQ(m.EditValue(6), 0xBEEF);
  m.ApplyEdit(2, 0x1FF);  // ACC keeps its low byte
  EXPECT_EQ(i.Cpu->Sfr(sfr::ACC), 0xFF);
  EXPECT_EQ(TRegisterViewModel::ValueCellOf(6), 7u);
  // A pair with its low byte in SFR space and its high byte in internal RAM
  // shows only the low byte.
  i.Cpu->AddRegisterDef("MIX", 1, 1, 0x30, 0x90);
  i.Previous->AddRegisterDef("MIX", 1, 1, 0x30, 0x90);
  i.Cpu->Sfr(0x90) = 0x12;
  i.Cpu->IRam[0x30] = 0x34;
  TRegisterViewModel mix(*i.Cpu, *i.Previous);
  mix.ShowRegisterValues();
  EXPECT_EQ(mix.Cells().back().Caption, "0012");
}

TEST(RegisterManagerModelTest, ItemTextsChecksAndChanges) {
  TImages i;
  TRegisterManagerModel m;
  m.Load(i.Cpu->RegisterDefs);
  const std::vector<std::string> texts = m.ItemTexts();
  EXPECT_EQ(texts[0], "ACC       E0(L)");
  EXPECT_EQ(texts[2], "DPTR      82(L), 83(H)");
  // Unchecking P1's neighbour and then adding keeps the checks.
  std::vector<bool> checks;
  for (const TRegisterDef& def : m.Defs()) checks.push_back(def.Visible == 1);
  checks[0] = false;
  m.KeepChecks(checks);
  EXPECT_EQ(m.Defs()[0].Visible, 0);
  m.Add({"COUNTER_LONG_NAME", true, "3G", "12345"});
  const TRegisterDef& added = m.Defs().back();
  EXPECT_EQ(added.Name, "COUNTER_L");  // cut to 9
  EXPECT_EQ(added.IsPair, 1);
  EXPECT_EQ(added.Addr, 0x30);      // G counts 0
  EXPECT_EQ(added.HighAddr, 0x45);  // low 8 bits
  EXPECT_EQ(added.Visible, 1);
  EXPECT_EQ(m.ItemTexts().back(), "COUNTER_L 30(L), 45(H)");
  // Editing an unchecked register checks it again.
  const TRegisterFields fields = RegisterFieldsOf(m.Defs()[0]);
  EXPECT_EQ(fields.LowAddress, "E0");
  EXPECT_EQ(fields.HighAddress, "00");
  m.Edit(0, fields);
  EXPECT_EQ(m.Defs()[0].Visible, 1);
  const size_t before = m.Defs().size();
  m.Delete(1);
  m.Delete(999);
  EXPECT_EQ(m.Defs().size(), before - 1);
  EXPECT_EQ(m.Defs()[1].Name, "DPTR");
  // OK: both images take the working list.
  m.Apply(*i.Cpu, *i.Previous);
  EXPECT_EQ(i.Cpu->RegisterDefs, m.Defs());
  EXPECT_EQ(i.Previous->RegisterDefs, m.Defs());
}

TEST(RegisterManagerModelTest, NamesAreCutToWhatTheSettingsKeep) {
  EXPECT_EQ(RegisterNameCut("ABCDEFGHIJK"), "ABCDEFGHI");
  EXPECT_EQ(RegisterNameCut("计数器甲乙"), "计数器甲");  // 8 bytes in GBK; a fifth would split
  EXPECT_EQ(RegisterNameCut("A计数器甲乙"), "A计数器甲");
  // The list pads names to nine bytes of GBK, two per Chinese character,
  // so the addresses stand in one column of the fixed-width font.
  const struct {
    const char* Name;
    uint8_t IsPair;
    const char* Item;
  } items[] = {
      {"计数", 0, "计数      30(L)"},
      {"A计数器甲", 1, "A计数器甲 30(L), 31(H)"},
      {"ACC", 0, "ACC       30(L)"},
  };
  for (const auto& c : items) {
    TRegisterDef def;
    def.Name = c.Name;
    def.IsPair = c.IsPair;
    def.Addr = 0x30;
    def.HighAddr = 0x31;
    EXPECT_EQ(RegisterItemText(def), c.Item) << c.Name;
  }
}

}  // namespace
}  // namespace wb51
