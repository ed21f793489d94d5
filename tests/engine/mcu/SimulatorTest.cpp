/*
 * Checks the 8051-style single-instruction simulator against hand-computed results. RunCase builds
 * a fresh image from the Before cells and the instruction bytes, then copies it into `expected`.
 * It patches the After cells into `expected`, runs one instruction, and compares PC plus every
 * byte of internal RAM, SFRs, external data and code memory. The tables are grouped by instruction
 * family. A sweep over all 256 opcodes checks parity and PC advance. Program tests run small loops
 * up to a "SJMP $" halt and check that SimulateInstructions matches single steps.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mcu/Disassembler.h"
#include "mcu/Simulator.h"

using namespace wb51;

namespace {

// One byte of state: internal RAM (indirect view), SFR (by its address
// 80H..FFH), external data or program memory.
enum class Space { IRam, Sfr, XData, Code };
// A byte to set up or to expect. Address is read per Where: IRam keeps only its low 8 bits, Sfr is
// truncated to 8 bits, and XData and Code use all 16 bits.
struct Cell {
  Space Where;
  uint16_t Address;
  uint8_t Value;
};

// These builders name common registers so table rows stay short. Sf takes a raw SFR address.
Cell A(uint8_t v) { return {Space::Sfr, sfr::ACC, v}; }
Cell B(uint8_t v) { return {Space::Sfr, sfr::B, v}; }
Cell Psw(uint8_t v) { return {Space::Sfr, sfr::PSW, v}; }
Cell Sp(uint8_t v) { return {Space::Sfr, sfr::SP, v}; }
Cell Sf(uint8_t address, uint8_t v) { return {Space::Sfr, address, v}; }
// Ir reaches internal RAM directly, so addresses 80H..FFH reach upper RAM, not the SFRs at the
// same numbers.
Cell Ir(uint8_t address, uint8_t v) { return {Space::IRam, address, v}; }
Cell Xd(uint16_t address, uint8_t v) { return {Space::XData, address, v}; }
Cell Cd(uint16_t address, uint8_t v) { return {Space::Code, address, v}; }
Cell Dpl(uint8_t v) { return Sf(sfr::DPL, v); }
Cell Dph(uint8_t v) { return Sf(sfr::DPH, v); }

// Flag masks are ORed together to spell expected PSW values, for example Psw(CY | AC).
constexpr uint8_t CY = psw::CY, AC = psw::AC, OV = psw::OV, P = psw::P;

// Returns a reference so that setup and expectation writes share one address mapping. Code falls
// through to the final return, so every Space value yields a byte.
uint8_t& At(TCPU& cpu, const Cell& c) {
  switch (c.Where) {
    case Space::IRam:
      return cpu.IRam[c.Address & 0xFF];
    case Space::Sfr:
      return cpu.Sfr(static_cast<uint8_t>(c.Address));
    case Space::XData:
      return cpu.XData[c.Address];
    case Space::Code:
      break;
  }
  return cpu.Code[c.Address];
}

struct InstructionCase {
  const char* Name;
  std::vector<Cell> Before;
  std::vector<uint8_t> Bytes;  // placed at At
  // This is the absolute PC after one step, so wrap cases expect values such as 0001H or FFF2H.
  uint16_t NextPc;
  std::vector<Cell> After;  // every other byte of the image must be unchanged
  // Control-transfer rows override this to test 2K-page and 64K wrap-around.
  uint16_t Address = 0x0100;
};

// The fixture holds the image under test and the image it must match. Both are heap-allocated
// because each has two 64K arrays.
class SimulatorTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCPU> cpu = std::make_unique<TCPU>();
  std::unique_ptr<TCPU> expected = std::make_unique<TCPU>();

  // Gives SP its reset value of 07H for tests that use `cpu` without RunCase.
  void SetUp() override { cpu->Sfr(sfr::SP) = 0x07; }

  // `address` is uint16_t, so bytes loaded near FFFFH continue at 0000H.
  void Load(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) cpu->Code[address++] = b;
  }

  // Compares the whole image against `expected` and names every byte that differs.
  void ExpectImagesEqual(const char* name) {
    // PC is not part of any compared array, so it is checked on its own.
    EXPECT_EQ(cpu->PC, expected->PC) << name << ": PC";
    // Reports at most 8 differing bytes per space so that a broken instruction does not flood the
    // log. `base` turns an array index into the displayed address.
    auto compare = [&](const uint8_t* got, const uint8_t* want, size_t n, const char* space, unsigned base) {
      int reported = 0;
      for (size_t k = 0; k < n && reported < 8; ++k) {
        if (got[k] == want[k]) continue;
        ++reported;
        ADD_FAILURE() << name << ": " << space << "[" << std::hex << std::uppercase << (base + k) << "] is "
                      << int(got[k]) << ", expected " << int(want[k]);
      }
    };
    compare(cpu->IRam, expected->IRam, 256, "IRam", 0);
    // The SFR array has 128 entries, with index 0 standing for address 80H.
    compare(cpu->SFR, expected->SFR, 128, "SFR", 0x80);
    compare(cpu->XData, expected->XData, 65536, "XData", 0);
    compare(cpu->Code, expected->Code, 65536, "Code", 0);
  }

  // The order is fixed: set up, snapshot, patch, step. Snapshotting after the code load and Before
  // cells means every byte not listed in After must stay unchanged.
  void RunCase(const InstructionCase& c) {
    SCOPED_TRACE(c.Name);
    // Each row starts from a new image, so no state leaks from the previous row.
    cpu = std::make_unique<TCPU>();
    cpu->Sfr(sfr::SP) = 0x07;
    // Before cells are written straight into memory, so PSW values here include whatever P bit the
    // row chooses, even one that disagrees with ACC.
    for (const Cell& cell : c.Before) At(*cpu, cell) = cell.Value;
    Load(c.Address, c.Bytes);
    cpu->PC = c.Address;
    expected = std::make_unique<TCPU>();
    cpu->SnapshotState(*expected);
    // After overrides only the listed bytes. An empty After, as in "DA valid BCD untouched",
    // asserts that nothing but PC changes.
    for (const Cell& cell : c.After) At(*expected, cell) = cell.Value;
    expected->PC = c.NextPc;
    // Runs exactly one instruction, which advances PC from c.Address.
    SimulateInstruction(*cpu);
    ExpectImagesEqual(c.Name);
  }
};

}  // namespace

TEST_F(SimulatorTest, ArithmeticFlags) {
  // Worked example: ADD 7FH+01H gives 80H. The low nibble F+1 carries, so AC is set. Two positives
  // give a negative, so OV is set. 80H has one 1 bit, so P is set. For DA A on BDH, the low nibble
  // D exceeds 9 and 06H is added, giving C3H. The high nibble C exceeds 9 and 60H is added, giving
  // 123H, so A is 23H with CY set. Psw(0x08) selects bank 1, so R2 is byte 0AH.
  const InstructionCase cases[] = {
      {"ADD 7F+01 overflows into the sign", {A(0x7F)}, {0x24, 0x01}, 0x0102, {A(0x80), Psw(AC | OV | P)}},
      {"ADD FF+01 carries", {A(0xFF)}, {0x24, 0x01}, 0x0102, {A(0x00), Psw(CY | AC)}},
      {"ADD 80+80 carry and overflow", {A(0x80), Ir(0x03, 0x80)}, {0x2B}, 0x0101, {A(0x00), Psw(CY | OV)}},
      {"ADD clears old flags", {A(0x01), Psw(CY | AC | OV)}, {0x24, 0x01}, 0x0102, {A(0x02), Psw(P)}},
      {"ADD direct", {A(0x10), Ir(0x35, 0x22)}, {0x25, 0x35}, 0x0102, {A(0x32), Psw(P)}},
      {"ADDC adds the carry", {A(0xFF), Psw(CY)}, {0x34, 0x00}, 0x0102, {A(0x00), Psw(CY | AC)}},
      {"ADDC @R0 half carry from carry-in",
       {A(0x0E), Psw(CY), Ir(0x00, 0x40), Ir(0x40, 0x01)},
       {0x36},
       0x0101,
       {A(0x10), Psw(AC | P)}},
      {"ADDC Rn in bank 1", {A(0x01), Psw(0x08), Ir(0x0A, 0x02)}, {0x3A}, 0x0101, {A(0x03), Psw(0x08)}},
      {"SUBB 00-01 borrows", {A(0x00)}, {0x94, 0x01}, 0x0102, {A(0xFF), Psw(CY | AC)}},
      {"SUBB 80-01 signed overflow", {A(0x80)}, {0x94, 0x01}, 0x0102, {A(0x7F), Psw(AC | OV | P)}},
      {"SUBB subtracts the borrow", {A(0x50), Psw(CY), Ir(0x35, 0x10)}, {0x95, 0x35}, 0x0102, {A(0x3F), Psw(AC)}},
      {"SUBB equal with borrow in", {A(0x05), Psw(CY), Ir(0x07, 0x05)}, {0x9F}, 0x0101, {A(0xFF), Psw(CY | AC)}},
      {"SUBB 7F-FF borrow and overflow",
       {A(0x7F), Ir(0x00, 0x30), Ir(0x30, 0xFF)},
       {0x96},
       0x0101,
       {A(0x80), Psw(CY | OV | P)}},
      {"INC A keeps flags", {A(0xFF), Psw(CY)}, {0x04}, 0x0101, {A(0x00), Psw(CY)}},
      {"DEC A wraps", {A(0x00)}, {0x14}, 0x0101, {A(0xFF)}},
      {"INC direct SFR", {Sf(sfr::P1, 0xFF)}, {0x05, 0x90}, 0x0102, {Sf(sfr::P1, 0x00)}},
      {"DEC direct wraps, no flags", {Ir(0x35, 0x00)}, {0x15, 0x35}, 0x0102, {Ir(0x35, 0xFF)}},
      {"INC @R1 reaches upper internal RAM", {Ir(0x01, 0xF0), Ir(0xF0, 0x12)}, {0x07}, 0x0101, {Ir(0xF0, 0x13)}},
      {"DEC R7 in bank 2", {Psw(0x10), Ir(0x17, 0x05)}, {0x1F}, 0x0101, {Ir(0x17, 0x04)}},
      {"INC DPTR carries into DPH", {Dph(0x00), Dpl(0xFF)}, {0xA3}, 0x0101, {Dph(0x01), Dpl(0x00)}},
      {"INC DPTR wraps", {Dph(0xFF), Dpl(0xFF)}, {0xA3}, 0x0101, {Dph(0x00), Dpl(0x00)}},
      {"MUL large product", {A(0x80), B(0x04), Psw(CY)}, {0xA4}, 0x0101, {A(0x00), B(0x02), Psw(OV)}},
      {"MUL byte product", {A(0x0F), B(0x11), Psw(OV)}, {0xA4}, 0x0101, {A(0xFF), B(0x00), Psw(0)}},
      {"DIV quotient and remainder", {A(0xFB), B(0x12), Psw(CY | OV)}, {0x84}, 0x0101, {A(0x0D), B(0x11), Psw(P)}},
      {"DIV by zero keeps A and B", {A(0x37), B(0x00), Psw(CY)}, {0x84}, 0x0101, {Psw(OV | P)}},
      {"DA after 56+67", {A(0xBD)}, {0xD4}, 0x0101, {A(0x23), Psw(CY | P)}},
      {"DA with AC", {A(0x11), Psw(AC)}, {0xD4}, 0x0101, {A(0x17), Psw(AC)}},
      {"DA with CY", {A(0x00), Psw(CY)}, {0xD4}, 0x0101, {A(0x60), Psw(CY)}},
      {"DA upper F with AC", {A(0xF3), Psw(AC)}, {0xD4}, 0x0101, {A(0x59), Psw(CY | AC)}},
      {"DA low overflow carries out", {A(0xFA)}, {0xD4}, 0x0101, {A(0x60), Psw(CY)}},
      {"DA 9A", {A(0x9A)}, {0xD4}, 0x0101, {A(0x00), Psw(CY)}},
      {"DA valid BCD untouched", {A(0x99)}, {0xD4}, 0x0101, {}},
  };
  // SCOPED_TRACE inside RunCase names the failing row.
  for (const InstructionCase& c : cases) RunCase(c);
}

TEST_F(SimulatorTest, LogicRotateAndAccumulator) {
  // Logical ops leave CY, AC and OV alone, and only P follows ACC. Direct address E0H is ACC
  // itself, so XRL 62H,E0H clears A.
  const InstructionCase cases[] = {
      {"ORL direct,#imm", {Ir(0x35, 0x0F)}, {0x43, 0x35, 0xF0}, 0x0103, {Ir(0x35, 0xFF)}},
      {"ORL direct,A", {A(0x81), Ir(0x35, 0x10)}, {0x42, 0x35}, 0x0102, {Ir(0x35, 0x91)}},
      {"ORL A,@R0", {A(0x01), Ir(0x00, 0x60), Ir(0x60, 0x02)}, {0x46}, 0x0101, {A(0x03)}},
      {"ANL A,R2", {A(0xF0), Ir(0x02, 0x3C)}, {0x5A}, 0x0101, {A(0x30)}},
      {"ANL P1,#FE", {Sf(sfr::P1, 0xFF)}, {0x53, 0x90, 0xFE}, 0x0103, {Sf(sfr::P1, 0xFE)}},
      {"ANL A,direct", {A(0xFF), Ir(0x7F, 0x81)}, {0x55, 0x7F}, 0x0102, {A(0x81)}},
      {"XRL A,#FF", {A(0x0F)}, {0x64, 0xFF}, 0x0102, {A(0xF0)}},
      {"XRL ACC with itself via direct", {A(0x5A)}, {0x62, 0xE0}, 0x0102, {A(0x00)}},
      {"XRL direct,#imm", {Ir(0x20, 0xFF)}, {0x63, 0x20, 0x0F}, 0x0103, {Ir(0x20, 0xF0)}},
      {"RLC moves bit 7 into CY", {A(0x80)}, {0x33}, 0x0101, {A(0x00), Psw(CY)}},
      {"RLC moves CY into bit 0", {A(0x00), Psw(CY)}, {0x33}, 0x0101, {A(0x01), Psw(P)}},
      {"RRC", {A(0x01), Psw(CY)}, {0x13}, 0x0101, {A(0x80), Psw(CY | P)}},
      {"RL", {A(0x81)}, {0x23}, 0x0101, {A(0x03)}},
      {"RR", {A(0x01)}, {0x03}, 0x0101, {A(0x80), Psw(P)}},
      {"SWAP", {A(0x12)}, {0xC4}, 0x0101, {A(0x21)}},
      {"CPL A", {A(0x55)}, {0xF4}, 0x0101, {A(0xAA)}},
      {"CLR A", {A(0x55), Psw(P)}, {0xE4}, 0x0101, {A(0x00), Psw(0)}},
  };
  // Each row runs through RunCase independently.
  for (const InstructionCase& c : cases) RunCase(c);
}

TEST_F(SimulatorTest, DataTransfer) {
  // Register and indirect forms differ: MOV @R1 with R1=90H writes RAM byte 90H, while direct 90H
  // writes P1. MOVX @Ri uses only Ri as the address, so P2 does not matter. MOVC @A+PC adds A to
  // the PC after the 1-byte opcode: 0101H+5 = 0106H. POP SP stores 30H into SP, then decrements it
  // to 2FH. POP PSW loads 18H, and P is then recomputed from A=01H, giving 19H.
  const InstructionCase cases[] = {
      {"MOV direct,#imm", {}, {0x75, 0x35, 0x7A}, 0x0103, {Ir(0x35, 0x7A)}},
      {"MOV direct,direct: source first", {Ir(0x30, 0x99)}, {0x85, 0x30, 0x40}, 0x0103, {Ir(0x40, 0x99)}},
      {"MOV Rn,direct SFR", {B(0x42)}, {0xAD, 0xF0}, 0x0102, {Ir(0x05, 0x42)}},
      {"MOV direct,Rn", {Ir(0x06, 0x11)}, {0x8E, 0x50}, 0x0102, {Ir(0x50, 0x11)}},
      {"MOV R0,#imm in bank 3", {Psw(0x18)}, {0x78, 0x55}, 0x0102, {Ir(0x18, 0x55)}},
      {"MOV @R1,#imm writes RAM, not the SFR", {Ir(0x01, 0x90)}, {0x77, 0x33}, 0x0102, {Ir(0x90, 0x33)}},
      {"MOV direct 90H is the SFR", {}, {0x75, 0x90, 0x33}, 0x0103, {Sf(sfr::P1, 0x33)}},
      {"MOV A,@R0 reads upper RAM", {Ir(0x00, 0x80), Ir(0x80, 0x11), Sf(sfr::P0, 0x22)}, {0xE6}, 0x0101, {A(0x11)}},
      {"MOV @R0,direct", {Ir(0x00, 0x40), Ir(0x35, 0x77)}, {0xA6, 0x35}, 0x0102, {Ir(0x40, 0x77)}},
      {"MOV direct,@R1", {Ir(0x01, 0x40), Ir(0x40, 0x66)}, {0x87, 0x35}, 0x0102, {Ir(0x35, 0x66)}},
      {"MOV A,direct", {Ir(0x35, 0x07)}, {0xE5, 0x35}, 0x0102, {A(0x07), Psw(P)}},
      {"MOV direct,A", {A(0x07)}, {0xF5, 0x36}, 0x0102, {Ir(0x36, 0x07), Psw(P)}},
      {"MOV Rn,A", {A(0x03)}, {0xFC}, 0x0101, {Ir(0x04, 0x03)}},
      {"MOV DPTR,#imm16", {}, {0x90, 0x12, 0x34}, 0x0103, {Dph(0x12), Dpl(0x34)}},
      {"MOVX A,@R0 ignores P2",
       {Ir(0x00, 0x10), Sf(sfr::P2, 0x12), Xd(0x0010, 0x77), Xd(0x1210, 0x55)},
       {0xE2},
       0x0101,
       {A(0x77)}},
      {"MOVX @R1,A", {A(0x42), Ir(0x01, 0xFE), Sf(sfr::P2, 0x80)}, {0xF3}, 0x0101, {Xd(0x00FE, 0x42)}},
      {"MOVX A,@DPTR", {Dph(0x12), Dpl(0x34), Xd(0x1234, 0x5A)}, {0xE0}, 0x0101, {A(0x5A)}},
      {"MOVX @DPTR,A", {A(0x01), Dph(0xFF), Dpl(0xFF)}, {0xF0}, 0x0101, {Xd(0xFFFF, 0x01), Psw(P)}},
      {"MOVC A,@A+DPTR", {A(0x03), Dph(0x02), Dpl(0x00), Cd(0x0203, 0x99)}, {0x93}, 0x0101, {A(0x99)}},
      {"MOVC A,@A+DPTR wraps", {A(0x02), Dph(0xFF), Dpl(0xFF), Cd(0x0001, 0x01)}, {0x93}, 0x0101, {A(0x01), Psw(P)}},
      {"MOVC A,@A+PC uses the next PC", {A(0x05), Cd(0x0106, 0x3E)}, {0x83}, 0x0101, {A(0x3E), Psw(P)}},
      {"XCH A,R0", {A(0x12), Ir(0x00, 0x34)}, {0xC8}, 0x0101, {A(0x34), Ir(0x00, 0x12), Psw(P)}},
      {"XCH A,direct", {A(0x12), Ir(0x35, 0x01)}, {0xC5, 0x35}, 0x0102, {A(0x01), Ir(0x35, 0x12), Psw(P)}},
      {"XCH A,@R1", {A(0x12), Ir(0x01, 0x50), Ir(0x50, 0x03)}, {0xC7}, 0x0101, {A(0x03), Ir(0x50, 0x12)}},
      {"XCHD A,@R0", {A(0x12), Ir(0x00, 0x40), Ir(0x40, 0x34)}, {0xD6}, 0x0101, {A(0x14), Ir(0x40, 0x32), Psw(0)}},
      {"PUSH pre-increments SP", {A(0x5A)}, {0xC0, 0xE0}, 0x0102, {Sp(0x08), Ir(0x08, 0x5A)}},
      {"PUSH wraps SP", {Sp(0xFF), Ir(0x35, 0x44)}, {0xC0, 0x35}, 0x0102, {Sp(0x00), Ir(0x00, 0x44)}},
      {"PUSH SP stores the incremented SP", {}, {0xC0, 0x81}, 0x0102, {Sp(0x08), Ir(0x08, 0x08)}},
      {"POP SP loads, then decrements", {Sp(0x08), Ir(0x08, 0x30)}, {0xD0, 0x81}, 0x0102, {Sp(0x2F)}},
      {"PUSH into upper RAM", {Sp(0x9F), Sf(sfr::P1, 0x21)}, {0xC0, 0x90}, 0x0102, {Sp(0xA0), Ir(0xA0, 0x21)}},
      {"POP post-decrements SP", {Sp(0x08), Ir(0x08, 0x66)}, {0xD0, 0x35}, 0x0102, {Sp(0x07), Ir(0x35, 0x66)}},
      {"POP into PSW", {Sp(0x08), Ir(0x08, 0x18), A(0x01)}, {0xD0, 0xD0}, 0x0102, {Sp(0x07), Psw(0x19)}},
  };
  // Each row runs through RunCase independently.
  for (const InstructionCase& c : cases) RunCase(c);
}

TEST_F(SimulatorTest, BitOperations) {
  // Bit addresses 00H..7FH map to byte 20H + n/8, bit n%8. For example, 7FH is 2FH bit 7 (80H),
  // and 2AH is 25H bit 2, so clearing it leaves FBH. Addresses 80H and above select the SFR at n &
  // F8H: E7H is ACC.7, 91H is P1.1, B5H is P3.5 (20H) and D7H is PSW.7, which is CY.
  const InstructionCase cases[] = {
      {"SETB bit 00H", {}, {0xD2, 0x00}, 0x0102, {Ir(0x20, 0x01)}},
      {"SETB bit 7FH", {}, {0xD2, 0x7F}, 0x0102, {Ir(0x2F, 0x80)}},
      {"SETB ACC.7 updates parity", {}, {0xD2, 0xE7}, 0x0102, {A(0x80), Psw(P)}},
      {"SETB P1.1", {}, {0xD2, 0x91}, 0x0102, {Sf(sfr::P1, 0x02)}},
      {"CLR PSW.7 clears CY", {Psw(CY)}, {0xC2, 0xD7}, 0x0102, {Psw(0)}},
      {"CLR bit", {Ir(0x25, 0xFF)}, {0xC2, 0x2A}, 0x0102, {Ir(0x25, 0xFB)}},
      {"CPL bit", {Ir(0x21, 0x01)}, {0xB2, 0x08}, 0x0102, {Ir(0x21, 0x00)}},
      {"MOV C,bit", {Ir(0x24, 0x04)}, {0xA2, 0x22}, 0x0102, {Psw(CY)}},
      {"MOV C,bit clear", {Ir(0x24, 0xFB), Psw(CY)}, {0xA2, 0x22}, 0x0102, {Psw(0)}},
      {"MOV bit,C with CY 0 clears the bit", {Ir(0x20, 0xFF)}, {0x92, 0x03}, 0x0102, {Ir(0x20, 0xF7)}},
      {"MOV bit,C sets an SFR bit", {Psw(CY)}, {0x92, 0xB5}, 0x0102, {Sf(sfr::P3, 0x20)}},
      {"ORL C,bit tests only the addressed bit", {Ir(0x20, 0xFE)}, {0x72, 0x00}, 0x0102, {}},
      {"ORL C,bit", {Ir(0x20, 0x01)}, {0x72, 0x00}, 0x0102, {Psw(CY)}},
      {"ORL C,/bit", {Ir(0x20, 0xFE)}, {0xA0, 0x00}, 0x0102, {Psw(CY)}},
      {"ANL C,bit", {Psw(CY), Ir(0x20, 0xFE)}, {0x82, 0x00}, 0x0102, {Psw(0)}},
      {"ANL C,/bit", {Psw(CY), Ir(0x20, 0xFE)}, {0xB0, 0x00}, 0x0102, {}},
      {"CPL C", {}, {0xB3}, 0x0101, {Psw(CY)}},
      {"CLR C", {Psw(CY | AC)}, {0xC3}, 0x0101, {Psw(AC)}},
      {"SETB C", {}, {0xD3}, 0x0101, {Psw(CY)}},
  };
  // Each row runs through RunCase independently.
  for (const InstructionCase& c : cases) RunCase(c);
}

TEST_F(SimulatorTest, ControlTransfer) {
  // Relative offsets count from the PC after the instruction. SJMP FEH at 0100H gives 0102H-2 =
  // 0100H. AJMP at 07FEH has next PC 0800H; opcode 01H contributes page bits 000, so the target is
  // 0800H|023H = 0823H. For opcode E1H the page bits are 111, giving 0710H. CJNE A,35H,FDH with
  // 10H versus 05H jumps to 0103H-3 = 0100H and clears CY because A is larger. LCALL with SP=FFH
  // pushes the return address into bytes 00H and 01H.
  const InstructionCase cases[] = {
      {"SJMP to itself", {}, {0x80, 0xFE}, 0x0100, {}},
      {"SJMP wraps at 64K", {}, {0x80, 0x01}, 0x0001, {}, 0xFFFE},
      {"SJMP backwards below 0", {}, {0x80, 0xF0}, 0xFFF2, {}, 0x0000},
      {"AJMP page of the next PC", {}, {0x01, 0x23}, 0x0823, {}, 0x07FE},
      {"AJMP high page bits", {}, {0xE1, 0x10}, 0x0710, {}},
      {"ACALL pushes low then high", {}, {0x11, 0x23}, 0x0823, {Sp(0x09), Ir(0x08, 0x00), Ir(0x09, 0x08)}, 0x07FE},
      {"LJMP", {}, {0x02, 0x12, 0x34}, 0x1234, {}},
      {"LCALL", {}, {0x12, 0x20, 0x00}, 0x2000, {Sp(0x09), Ir(0x08, 0x03), Ir(0x09, 0x01)}},
      {"LCALL with SP at FFH wraps",
       {Sp(0xFF)},
       {0x12, 0x20, 0x00},
       0x2000,
       {Sp(0x01), Ir(0x00, 0x03), Ir(0x01, 0x01)}},
      {"RET pops high then low", {Sp(0x09), Ir(0x08, 0x34), Ir(0x09, 0x12)}, {0x22}, 0x1234, {Sp(0x07)}},
      {"RETI acts like RET", {Sp(0x09), Ir(0x08, 0x34), Ir(0x09, 0x12)}, {0x32}, 0x1234, {Sp(0x07)}},
      {"JMP @A+DPTR", {A(0x04), Dph(0x20), Dpl(0x00)}, {0x73}, 0x2004, {Psw(P)}},
      {"JMP @A+DPTR wraps", {A(0x10), Dph(0xFF), Dpl(0xF8)}, {0x73}, 0x0008, {Psw(P)}},
      {"JZ taken", {}, {0x60, 0x10}, 0x0112, {}},
      {"JZ not taken", {A(0x01), Psw(P)}, {0x60, 0x10}, 0x0102, {}},
      {"JNZ taken backwards", {A(0x03)}, {0x70, 0xFE}, 0x0100, {}},
      {"JC taken", {Psw(CY)}, {0x40, 0x02}, 0x0104, {}},
      {"JNC not taken", {Psw(CY)}, {0x50, 0x02}, 0x0102, {}},
      {"JB taken on an SFR bit", {A(0x01), Psw(P)}, {0x20, 0xE0, 0x05}, 0x0108, {}},
      {"JNB not taken", {Ir(0x2F, 0x80)}, {0x30, 0x7F, 0x05}, 0x0103, {}},
      {"JBC taken clears the bit", {Ir(0x20, 0x81)}, {0x10, 0x07, 0x05}, 0x0108, {Ir(0x20, 0x01)}},
      {"JBC not taken leaves the bit clear", {Ir(0x20, 0x01)}, {0x10, 0x07, 0x05}, 0x0103, {}},
      {"CJNE @R0 less: CY and jump", {Ir(0x00, 0x40), Ir(0x40, 0x03)}, {0xB6, 0x05, 0x10}, 0x0113, {Psw(CY)}},
      {"CJNE A equal: no CY, no jump", {A(0x05), Psw(CY)}, {0xB4, 0x05, 0x10}, 0x0103, {Psw(0)}},
      {"CJNE A,direct greater", {A(0x10), Psw(CY | P), Ir(0x35, 0x05)}, {0xB5, 0x35, 0xFD}, 0x0100, {Psw(P)}},
      {"CJNE Rn unsigned compare", {Ir(0x07, 0x7F)}, {0xBF, 0x80, 0x00}, 0x0103, {Psw(CY)}},
      {"CJNE Rn jumps when different", {Ir(0x07, 0x81)}, {0xBF, 0x80, 0x02}, 0x0105, {}},
      {"DJNZ Rn to zero falls through", {Ir(0x00, 0x01)}, {0xD8, 0xFE}, 0x0102, {Ir(0x00, 0x00)}},
      {"DJNZ Rn from zero jumps", {Ir(0x00, 0x00)}, {0xD8, 0xFE}, 0x0100, {Ir(0x00, 0xFF)}},
      {"DJNZ direct", {Ir(0x35, 0x02)}, {0xD5, 0x35, 0x10}, 0x0113, {Ir(0x35, 0x01)}},
      {"DJNZ on ACC updates parity", {A(0x02), Psw(0)}, {0xD5, 0xE0, 0x10}, 0x0113, {A(0x01), Psw(P)}},
      {"A5H is a 1-byte no-op", {}, {0xA5, 0x12, 0x34}, 0x0101, {}},
      {"NOP recomputes parity", {A(0x01)}, {0x00}, 0x0101, {Psw(P)}},
      {"MOV PSW,#0 cannot clear P", {A(0x07)}, {0x75, 0xD0, 0x00}, 0x0103, {Psw(P)}},
      {"PC wraps after the last byte", {}, {0x00}, 0x0000, {}, 0xFFFF},
  };
  // Each row runs through RunCase independently.
  for (const InstructionCase& c : cases) RunCase(c);
}

// After every opcode, whatever it did, P must equal the parity of ACC and
// PC must have moved exactly by the instruction length unless it jumps.
TEST_F(SimulatorTest, EveryOpcodeLeavesParityAndLengthConsistent) {
  // Every opcode runs once from the same seeded image; the seeded values below are traced only in
  // these comments.
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << op);
    cpu = std::make_unique<TCPU>();
    // Because 7 is odd, k*7+3 mod 256 gives all 256 bytes distinct values, so indirect reads fetch
    // varied data.
    for (int k = 0; k < 256; ++k) cpu->IRam[k] = static_cast<uint8_t>(k * 7 + 3);
    cpu->Sfr(sfr::ACC) = 0x5B;
    cpu->Sfr(sfr::B) = 0x03;
    // SP at 40H leaves room for pushes and pops inside internal RAM.
    cpu->Sfr(sfr::SP) = 0x40;
    cpu->Sfr(sfr::PSW) = 0x00;
    cpu->PC = 0x0200;
    cpu->Code[0x0200] = static_cast<uint8_t>(op);
    // The second byte, 44H, serves as an operand or as a nonzero displacement for two-byte
    // relative jumps.
    cpu->Code[0x0201] = 0x44;
    cpu->Code[0x0202] = 0x00;  // zero displacement: taken or not, a relative jump lands on the next PC
    SimulateInstruction(*cpu);
    uint8_t a = cpu->Sfr(sfr::ACC);
    // P must match ACC's parity after every opcode, including those that write PSW or ACC
    // directly.
    EXPECT_EQ(cpu->Sfr(sfr::PSW) & P, std::popcount(a) & 1);
    // Jumps whose target does not depend on a zero displacement in the third byte.
    const bool jumps = (op & 0x0F) == 0x01 || op == 0x02 || op == 0x12 || op == 0x22 || op == 0x32 || op == 0x73 ||
                       op == 0x40 || op == 0x50 || op == 0x60 || op == 0x70 || op == 0x80 || (op & 0xF8) == 0xD8;
    // The exclusions are AJMP/ACALL (every xxx00001 opcode), LJMP, LCALL, RET, RETI, JMP @A+DPTR,
    // and the two-byte relative jumps (JC, JNC, JZ, JNZ, SJMP, DJNZ Rn) that take displacement
    // 44H. Three-byte conditional jumps still land on the next PC through the zero displacement
    // and are checked.
    if (!jumps) {
      // Ties the simulator's PC advance to the InstructionLength table for every non-jumping
      // opcode.
      EXPECT_EQ(cpu->PC, 0x0200 + InstructionLength[op]);
    }
  }
}

namespace {

struct Program {
  // Each pair is a load address and the bytes placed there, so code and data tables can sit in
  // separate regions.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> Pieces;
  // PC is set here before the first step.
  uint16_t Start;
  uint16_t End;  // the program halts in "SJMP $" here
};

}  // namespace

class SimulatorProgramTest : public SimulatorTest {
 protected:
  void LoadProgram(const Program& p) {
    // Pieces load in order, so a later piece overwrites an earlier one where they overlap.
    for (const auto& [address, bytes] : p.Pieces) Load(address, bytes);
    cpu->PC = p.Start;
  }
  // Runs one instruction at a time until the halt loop, with a safety limit.
  int RunToEnd(const Program& p) {
    LoadProgram(p);
    int steps = 0;
    // The loop stops as soon as PC reaches End, so the halting SJMP is never counted. The 100000
    // limit ends a runaway program, and the EXPECT below then fails.
    while (cpu->PC != p.End && steps < 100000) {
      SimulateInstruction(*cpu);
      ++steps;
    }
    EXPECT_EQ(cpu->PC, p.End);
    return steps;
  }
};

TEST_F(SimulatorProgramTest, CountingLoopSumsOneToTen) {
  const Program p{{{0x0100,
                    {
                        0xE4,        // 0100 CLR A
                        0x78, 0x0A,  // 0101 MOV R0,#10
                        0x28,        // 0103 ADD A,R0
                        0xD8, 0xFD,  // 0104 DJNZ R0,0103H
                        0x80, 0xFE,  // 0106 SJMP $
                    }}},
                  0x0100,
                  0x0106};
  int steps = RunToEnd(p);
  // CLR A and MOV R0 take 2 steps, then 10 passes of ADD plus DJNZ take 20. The sum 10+9+...+1 is
  // 55, which is 37H.
  EXPECT_EQ(steps, 2 + 10 * 2);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 55);
  // DJNZ counted R0 down to zero, which ended the loop.
  EXPECT_EQ(cpu->IRam[0], 0);
  EXPECT_EQ(cpu->Sfr(sfr::PSW), P);  // 37H has five 1 bits
}

TEST_F(SimulatorProgramTest, NestedSubroutineCalls) {
  const Program p{{{0x0100,
                    {
                        0x75, 0x81, 0x30,  // 0100 MOV SP,#30H
                        0x74, 0x05,        // 0103 MOV A,#5
                        0x12, 0x02, 0x00,  // 0105 LCALL 0200H
                        0x80, 0xFE,        // 0108 SJMP $
                    }},
                   {0x0200,
                    {
                        0x25, 0xE0,  // 0200 ADD A,ACC
                        0x51, 0x10,  // 0202 ACALL 0210H
                        0x22,        // 0204 RET
                    }},
                   {0x0210,
                    {
                        0xF5, 0x40,  // 0210 MOV 40H,A
                        0x22,        // 0212 RET
                    }}},
                  0x0100,
                  0x0108};
  // LCALL from 0105H pushes 0108H into 31H/32H. ADD A,ACC doubles 5 to 0AH. ACALL at 0202H has
  // next PC 0204H; opcode 51H gives page bits 010, so the target is 0200H|10H = 0210H. It pushes
  // 0204H into 33H/34H.
  RunToEnd(p);
  EXPECT_EQ(cpu->Sfr(sfr::ACC), 0x0A);
  EXPECT_EQ(cpu->IRam[0x40], 0x0A);
  // Both RETs bring SP back to 30H.
  EXPECT_EQ(cpu->Sfr(sfr::SP), 0x30);
  const uint8_t stack[] = {0x08, 0x01, 0x04, 0x02};  // both return addresses, low byte first
  // Popping does not erase the stack bytes, so both return addresses are still readable above SP.
  EXPECT_EQ(std::vector<uint8_t>(cpu->IRam + 0x31, cpu->IRam + 0x35), std::vector<uint8_t>(stack, stack + 4));
}

TEST_F(SimulatorProgramTest, TableLookupWithMovc) {
  const Program p{{{0x0100,
                    {
                        0x90, 0x02, 0x00,  // 0100 MOV DPTR,#0200H
                        0x79, 0x50,        // 0103 MOV R1,#50H
                        0x7A, 0x00,        // 0105 MOV R2,#0
                        0xEA,              // 0107 MOV A,R2
                        0x93,              // 0108 MOVC A,@A+DPTR
                        0xF7,              // 0109 MOV @R1,A
                        0x09,              // 010A INC R1
                        0x0A,              // 010B INC R2
                        0xBA, 0x04, 0xF8,  // 010C CJNE R2,#4,0107H
                        0x80, 0xFE,        // 010F SJMP $
                    }},
                   {0x0200, {0x3F, 0x06, 0x5B, 0x4F}}},
                  0x0100,
                  0x010F};
  // R2 indexes the four-byte table at 0200H through MOVC, and R1 walks the destination from 50H.
  // CJNE R2,#4 at 010CH with offset F8H goes back to 010FH-8 = 0107H until R2 reaches 4.
  RunToEnd(p);
  EXPECT_EQ(std::vector<uint8_t>(cpu->IRam + 0x50, cpu->IRam + 0x54), (std::vector<uint8_t>{0x3F, 0x06, 0x5B, 0x4F}));
  // Four INC R1 steps from 50H leave 54H.
  EXPECT_EQ(cpu->IRam[0x01], 0x54);
  EXPECT_FALSE(cpu->GetCY());  // last CJNE compared equal
}

TEST_F(SimulatorProgramTest, BatchRunMatchesSingleSteps) {
  // A BCD counter in XDATA through @DPTR, with DA and a carry chain: run it
  // once instruction by instruction and once through the batch entry point.
  const Program p{{{0x0000,
                    {
                        0x90, 0x10, 0x00,  // 0000 MOV DPTR,#1000H
                        0x7B, 0x64,        // 0003 MOV R3,#100
                        0xE0,              // 0005 MOVX A,@DPTR
                        0x24, 0x01,        // 0006 ADD A,#1
                        0xD4,              // 0008 DA A
                        0xF0,              // 0009 MOVX @DPTR,A
                        0x50, 0x07,        // 000A JNC 0013H
                        0xA3,              // 000C INC DPTR
                        0xE0,              // 000D MOVX A,@DPTR
                        0x34, 0x00,        // 000E ADDC A,#0
                        0xF0,              // 0010 MOVX @DPTR,A
                        0x15, 0x82,        // 0011 DEC DPL
                        0xDB, 0xF0,        // 0013 DJNZ R3,0005H
                        0x80, 0xFE,        // 0015 SJMP $
                    }}},
                  0x0000,
                  0x0015};
  // There are 100 passes. Each adds 1 to 1000H and applies DA. JNC (offset 07H from 000CH to
  // 0013H) skips the high byte unless DA carried out of 99H. On a carry, INC DPTR, ADDC and DEC
  // DPL bump 1001H and restore DPTR to 1000H. DJNZ R3 offset F0H goes from 0015H back to 0005H.
  int steps = RunToEnd(p);
  EXPECT_EQ(cpu->XData[0x1000], 0x00);  // 100 in BCD: 00 with a carry of 1
  EXPECT_EQ(cpu->XData[0x1001], 0x01);

  // This second image gets the same initial SP, code and PC but runs in one batch call.
  auto batch = std::make_unique<TCPU>();
  batch->Sfr(sfr::SP) = 0x07;
  // std::copy is used here because Load writes into `cpu`, not `batch`.
  for (const auto& [address, bytes] : p.Pieces) std::copy(bytes.begin(), bytes.end(), batch->Code + address);
  batch->PC = p.Start;
  // With a stop address, the batch call must report the same number of executed instructions as
  // RunToEnd counted.
  EXPECT_EQ(SimulateInstructions(*batch, 1000000, p.End), static_cast<uint64_t>(steps));
  EXPECT_EQ(batch->PC, p.End);
  // Matching internal RAM, SFRs and external data shows that batch execution reaches the same
  // state, not just the same PC.
  EXPECT_EQ(0, std::memcmp(batch->IRam, cpu->IRam, 256));
  EXPECT_EQ(0, std::memcmp(batch->SFR, cpu->SFR, 128));
  EXPECT_EQ(0, std::memcmp(batch->XData, cpu->XData, 65536));
}

TEST_F(SimulatorTest, BatchRunStopsOnlyAfterOneInstruction) {
  // SJMP $ at 0000H keeps PC at 0000H after every step.
  Load(0x0000, {0x80, 0xFE});  // SJMP $
  cpu->PC = 0x0000;
  // PC already equals the stop address, yet one instruction still runs: the stop address is tested
  // only after an instruction executes.
  EXPECT_EQ(SimulateInstructions(*cpu, 50, 0x0000), 1u);
  // Without a stop address, all 50 instructions of the budget run.
  EXPECT_EQ(SimulateInstructions(*cpu, 50), 50u);
  // A budget of zero runs nothing and leaves PC where it was.
  EXPECT_EQ(SimulateInstructions(*cpu, 0, 0x0000), 0u);
  EXPECT_EQ(cpu->PC, 0x0000);
}
