/*
 * Exercises the emulated 8051 image TCPU on its own: run-state notification, the default register
 * table, reading and writing register values, PSW flag helpers, snapshots, reset and the code
 * cache map, plus the TLongIntList container. Two recording fakes stand in for the collaborators.
 * RecordingObserver logs each run-state callback, and RecordingWriter logs each write-through.
 * Tests can therefore check that setting a register value changes the image and also pushes the
 * touched bytes through the attached writer. Each fixture test starts from a newly built image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mcu/Cpu.h"

using namespace wb51;

namespace {

// Keeps each RunningChanged argument in call order.
struct RecordingObserver : ICpuObserver {
  std::vector<bool> calls;
  void RunningChanged(bool running) override { calls.push_back(running); }
};

struct RecordingWriter : ITargetWriter {
  std::vector<std::pair<char, int>> writes;  // 'S' sfr / 'I' iram, address
  bool WriteSfr(uint8_t a) override {
    writes.push_back({'S', a});
    return true;
  }
  bool WriteIRamRange(uint8_t a, uint16_t len) override {
    // Register write-through sends IRAM one byte at a time; a longer range fails the test.
    EXPECT_EQ(len, 1);
    writes.push_back({'I', a});
    return true;
  }
  // Code writes are accepted and not logged.
  bool WriteCodeRange(uint16_t, uint16_t) override { return true; }
};

class CpuTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCPU> cpu = std::make_unique<TCPU>();
};

}  // namespace

TEST_F(CpuTest, FreshImage) {
  EXPECT_EQ(cpu->PC, 0);
  EXPECT_EQ(cpu->Running, 0);
  EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
  EXPECT_TRUE(cpu->RegisterDefs.empty());
}

// The image starts stopped, so the first false is no change and is not reported. The repeated true
// is silent as well.
TEST_F(CpuTest, SetRunningNotifiesOnlyOnChange) {
  RecordingObserver obs;
  cpu->Observer = &obs;
  cpu->SetRunning(false);
  cpu->SetRunning(true);
  cpu->SetRunning(true);
  cpu->SetRunning(false);
  EXPECT_EQ(obs.calls, (std::vector<bool>{true, false}));
}

TEST_F(CpuTest, DefaultRegisterTable) {
  cpu->LoadDefaultRegisters();
  ASSERT_EQ(cpu->RegisterDefs.size(), 29u);
  EXPECT_EQ(cpu->RegisterDefs[0].Name, "ACC");
  EXPECT_EQ(cpu->RegisterDefs[12].Name, "R7");
  EXPECT_EQ(cpu->RegisterDefs[12].Addr, 0x07);
  EXPECT_EQ(cpu->RegisterDefs[28], (TRegisterDef{"TIME2", 1, 0xCD, 0xCC, 0}));
  // FindRegister returns the table index, or -1 when no name matches exactly.
  EXPECT_EQ(cpu->FindRegister("TCON"), 18);
  EXPECT_EQ(cpu->FindRegister("tcon"), -1);  // exact, case-sensitive
  cpu->LoadDefaultRegisters();               // replaces, does not append
  EXPECT_EQ(cpu->RegisterDefs.size(), 29u);
}

TEST_F(CpuTest, AddRegisterDefCutsNameToNineCharacters) {
  cpu->AddRegisterDef("ABCDEFGHIJKL", 0, 1, 0, 0x90);
  EXPECT_EQ(cpu->RegisterDefs.back().Name, "ABCDEFGHI");
}

// A pair combines its high byte times 256 with its low byte: DPH 12H and DPL 34H give 1234H.
TEST_F(CpuTest, PairValues) {
  cpu->LoadDefaultRegisters();
  cpu->Sfr(sfr::DPH) = 0x12;
  cpu->Sfr(sfr::DPL) = 0x34;
  cpu->Sfr(sfr::TH0) = 0xAB;
  cpu->Sfr(sfr::TL0) = 0xCD;
  EXPECT_EQ(cpu->GetRegisterValue(cpu->FindRegister("DPTR")), 0x1234);
  EXPECT_EQ(cpu->GetRegisterValue(cpu->FindRegister("TIME0")), 0xABCD);
  EXPECT_EQ(cpu->GetDPTR(), 0x1234);
  // Index -1 and index 29, one past the 29-entry table, both read as 0.
  EXPECT_EQ(cpu->GetRegisterValue(-1), 0);
  EXPECT_EQ(cpu->GetRegisterValue(29), 0);
}

TEST_F(CpuTest, PairAcrossSpacesYieldsLowByteOnly) {
  // No default table is loaded, so MIX is index 0.
  cpu->AddRegisterDef("MIX", 1, 1, 0x90, 0x40);  // low in IRAM, high in SFR
  cpu->IRam[0x40] = 0x55;
  cpu->Sfr(0x90) = 0x66;
  EXPECT_EQ(cpu->GetRegisterValue(0), 0x55);
  RecordingWriter w;
  cpu->Writer = &w;
  // Only the low byte 22H of 1122H is stored, and only one write-through goes out.
  cpu->SetRegisterValue(0, 0x1122);
  EXPECT_EQ(cpu->IRam[0x40], 0x22);
  EXPECT_EQ(cpu->Sfr(0x90), 0x66);  // high byte in the other space is left alone
  EXPECT_EQ(w.writes.size(), 1u);
}

TEST_F(CpuTest, WorkingRegistersFollowTheBankInTheStoredDefinition) {
  cpu->LoadDefaultRegisters();
  int r0 = cpu->FindRegister("R0"), r3 = cpu->FindRegister("R3");
  for (int i = 0; i < 32; ++i) cpu->IRam[i] = static_cast<uint8_t>(0xA0 + i);
  // PSW bits 3 and 4 pick the bank. 18H is bank 3, so R0 lives at 18H and reads A0H + 18H = B8H.
  cpu->Sfr(sfr::PSW) = 0x18;
  EXPECT_EQ(cpu->GetRegisterValue(r0), 0xB8);
  // Reading the value also rewrites the stored definition's address to the current bank.
  EXPECT_EQ(cpu->RegisterDefs[r0].Addr, 0x18);
  cpu->Sfr(sfr::PSW) = 0x10;
  // PSW 10H is bank 2: R3 sits at 13H and reads A0H + 13H = B3H.
  EXPECT_EQ(cpu->GetRegisterValue(r3), 0xB3);
  EXPECT_EQ(cpu->RegisterDefs[r3].Addr, 0x13);
  cpu->Sfr(sfr::PSW) = 0x00;
  EXPECT_EQ(cpu->GetRegisterValue(r0), 0xA0);
  EXPECT_EQ(cpu->RegisterDefs[r0].Addr, 0x00);
}

TEST_F(CpuTest, SetRegisterValueStoresAndWritesThrough) {
  cpu->LoadDefaultRegisters();
  RecordingWriter w;
  cpu->Writer = &w;
  // PSW 08H selects bank 1, so R2 is IRAM 0AH.
  cpu->Sfr(sfr::PSW) = 0x08;
  cpu->SetRegisterValue(cpu->FindRegister("R2"), 0x77);
  cpu->SetRegisterValue(cpu->FindRegister("DPTR"), 0xBEEF);
  cpu->SetRegisterValue(99, 1);  // ignored
  EXPECT_EQ(cpu->IRam[0x0A], 0x77);
  EXPECT_EQ(cpu->GetDPTR(), 0xBEEF);
  // A pair writes both SFR bytes, low 82H first and then 83H. The out-of-range index adds no
  // write.
  EXPECT_EQ(w.writes, (std::vector<std::pair<char, int>>{{'I', 0x0A}, {'S', 0x82}, {'S', 0x83}}));
}

TEST_F(CpuTest, PswFlagAccessors) {
  cpu->SetCY(true);
  cpu->SetAC(true);
  cpu->SetOV(true);
  cpu->SetP(true);
  // CY is bit 7, AC bit 6, OV bit 2 and P bit 0, so 80H + 40H + 04H + 01H = C5H. Clearing AC and P
  // then leaves 84H.
  EXPECT_EQ(cpu->Sfr(sfr::PSW), 0xC5);
  cpu->SetAC(false);
  cpu->SetP(false);
  EXPECT_EQ(cpu->Sfr(sfr::PSW), 0x84);
  EXPECT_TRUE(cpu->GetCY());
  EXPECT_FALSE(cpu->GetAC());
  EXPECT_TRUE(cpu->GetOV());
}

TEST_F(CpuTest, SnapshotCopiesTheWholeImage) {
  auto prev = std::make_unique<TCPU>();
  cpu->PC = 0x1234;
  // The values sit at the extreme addresses of each memory so that a partial copy would miss them.
  cpu->Code[0xFFFF] = 1;
  cpu->XData[0] = 2;
  cpu->IRam[0xFF] = 3;
  cpu->Sfr(sfr::B) = 4;
  cpu->Sfr(sfr::SP) = 0x30;
  cpu->SnapshotState(*prev);
  EXPECT_EQ(prev->PC, 0x1234);
  EXPECT_EQ(prev->Code[0xFFFF], 1);
  EXPECT_EQ(prev->XData[0], 2);
  EXPECT_EQ(prev->IRam[0xFF], 3);
  EXPECT_EQ(prev->Sfr(sfr::B), 4);
  EXPECT_EQ(prev->Sfr(sfr::SP), 0x30);
}

TEST_F(CpuTest, ResetKeepsMemoriesButDropsBreakpointsAndRegisters) {
  cpu->LoadDefaultRegisters();
  cpu->ActiveBreakpoints.Add(0x100);
  cpu->PC = 5;
  cpu->Code[3] = 9;
  cpu->Reset();
  EXPECT_EQ(cpu->PC, 0);
  EXPECT_TRUE(cpu->ActiveBreakpoints.Empty());
  EXPECT_TRUE(cpu->RegisterDefs.empty());
  // Code memory survives the reset.
  EXPECT_EQ(cpu->Code[3], 9);
}

TEST_F(CpuTest, CodeCacheMapBlockRanges) {
  // Each entry stands for 16 bytes of code: 0010H is entry 1 and FFF0H is entry 4095. The third
  // argument is the value stored in each marked entry.
  cpu->CodeCacheMap.MarkCodeBlocks(0x0010, 128, 1);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(cpu->CodeCacheMap.Entries[k], (k >= 1 && k <= 9) ? 1 : 0) << k;
  EXPECT_TRUE(cpu->CodeCacheMap.CodeBlocksValid(0x0010, 7));   // entries 1..2
  EXPECT_FALSE(cpu->CodeCacheMap.CodeBlocksValid(0x0000, 7));  // entry 0 was not read
  EXPECT_FALSE(cpu->CodeCacheMap.CodeBlocksValid(0x0090, 7));  // entry 10 not read
  // A start inside a block does not mark that block: its first bytes were not read.
  cpu->CodeCacheMap.MarkCodeBlocks(0x0105, 16, 1);
  EXPECT_EQ(cpu->CodeCacheMap.Entries[0x10], 0);
  EXPECT_EQ(cpu->CodeCacheMap.Entries[0x11], 1);
  // The top of memory stays within the map.
  cpu->CodeCacheMap.MarkCodeBlocks(0xFFF0, 0xFFFF, 1);
  EXPECT_EQ(cpu->CodeCacheMap.Entries[4095], 1);
  EXPECT_TRUE(cpu->CodeCacheMap.CodeBlocksValid(0xFFF8, 7));
  // Marking with 0 over the whole space clears every entry.
  cpu->CodeCacheMap.MarkCodeBlocks(0, 65535, 0);
  for (uint8_t e : cpu->CodeCacheMap.Entries) ASSERT_EQ(e, 0);
}

// IndexOf gives -1 for an absent value. Get and Delete throw TListIndexError for an index outside
// the list, here 2 and -1. Remove deletes by value, so 7 moves to index 0.
TEST(LongIntList, IndexErrorsThrow) {
  TLongIntList l;
  l.Add(5);
  l.Add(7);
  EXPECT_EQ(l.IndexOf(7), 1);
  EXPECT_EQ(l.IndexOf(9), -1);
  EXPECT_THROW(l.Get(2), TListIndexError);
  EXPECT_THROW(l.Delete(-1), TListIndexError);
  l.Remove(5);
  EXPECT_EQ(l.Get(0), 7);
}
