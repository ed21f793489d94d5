/*
 * Checks the 8051 disassembler against fixed expected text: all 256 opcodes decoded at 1000H,
 * operand formats and address wrap-around, column alignment, and the buffer-writing variant. The
 * opcode table's own rows are checked for consistency at the end. Each listing line holds the
 * four-digit address, three spaces, the instruction bytes in hex, padding so the mnemonic starts
 * in column 20, the mnemonic padded to six characters, and the operands. Numbers print in hex with
 * an H suffix and a leading 0 when the first digit is a letter, as 0FFH or 0A000H. Disassemble
 * returns both the text and the address of the next instruction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mcu/Disassembler.h"

using namespace wb51;

namespace {

// One expected row per opcode: its byte, its total length and its full listing line.
struct OpcodeRow {
  uint8_t Opcode;
  // Total bytes including the opcode; this is also the expected distance from the address to Next.
  int Length;
  // The line exactly as Disassemble must print it at 1000H.
  const char* Line;
};

// Every opcode at 1000H followed by the bytes 35H 7AH: relative targets are
// 1037H (2-byte jumps) and 107DH (3-byte jumps); AJMP/ACALL land in page
// 1000H..17FFH depending on the opcode's top three bits.
const OpcodeRow AllOpcodes[] = {
    {0x00, 1, "1000   00          NOP"},
    {0x01, 2, "1000   0135        AJMP  1035H"},
    {0x02, 3, "1000   02357A      LJMP  357AH"},
    {0x03, 1, "1000   03          RR    A"},
    {0x04, 1, "1000   04          INC   A"},
    {0x05, 2, "1000   0535        INC   35H"},
    {0x06, 1, "1000   06          INC   @R0"},
    {0x07, 1, "1000   07          INC   @R1"},
    {0x08, 1, "1000   08          INC   R0"},
    {0x09, 1, "1000   09          INC   R1"},
    {0x0A, 1, "1000   0A          INC   R2"},
    {0x0B, 1, "1000   0B          INC   R3"},
    {0x0C, 1, "1000   0C          INC   R4"},
    {0x0D, 1, "1000   0D          INC   R5"},
    {0x0E, 1, "1000   0E          INC   R6"},
    {0x0F, 1, "1000   0F          INC   R7"},
    {0x10, 3, "1000   10357A      JBC   35H, 107DH"},
    {0x11, 2, "1000   1135        ACALL 1035H"},
    {0x12, 3, "1000   12357A      LCALL 357AH"},
    {0x13, 1, "1000   13          RRC   A"},
    {0x14, 1, "1000   14          DEC   A"},
    {0x15, 2, "1000   1535        DEC   35H"},
    {0x16, 1, "1000   16          DEC   @R0"},
    {0x17, 1, "1000   17          DEC   @R1"},
    {0x18, 1, "1000   18          DEC   R0"},
    {0x19, 1, "1000   19          DEC   R1"},
    {0x1A, 1, "1000   1A          DEC   R2"},
    {0x1B, 1, "1000   1B          DEC   R3"},
    {0x1C, 1, "1000   1C          DEC   R4"},
    {0x1D, 1, "1000   1D          DEC   R5"},
    {0x1E, 1, "1000   1E          DEC   R6"},
    {0x1F, 1, "1000   1F          DEC   R7"},
    {0x20, 3, "1000   20357A      JB    35H, 107DH"},
    {0x21, 2, "1000   2135        AJMP  1135H"},
    {0x22, 1, "1000   22          RET"},
    {0x23, 1, "1000   23          RL    A"},
    {0x24, 2, "1000   2435        ADD   A, #35H"},
    {0x25, 2, "1000   2535        ADD   A, 35H"},
    {0x26, 1, "1000   26          ADD   A, @R0"},
    {0x27, 1, "1000   27          ADD   A, @R1"},
    {0x28, 1, "1000   28          ADD   A, R0"},
    {0x29, 1, "1000   29          ADD   A, R1"},
    {0x2A, 1, "1000   2A          ADD   A, R2"},
    {0x2B, 1, "1000   2B          ADD   A, R3"},
    {0x2C, 1, "1000   2C          ADD   A, R4"},
    {0x2D, 1, "1000   2D          ADD   A, R5"},
    {0x2E, 1, "1000   2E          ADD   A, R6"},
    {0x2F, 1, "1000   2F          ADD   A, R7"},
    {0x30, 3, "1000   30357A      JNB   35H, 107DH"},
    {0x31, 2, "1000   3135        ACALL 1135H"},
    {0x32, 1, "1000   32          RETI"},
    {0x33, 1, "1000   33          RLC   A"},
    {0x34, 2, "1000   3435        ADDC  A, #35H"},
    {0x35, 2, "1000   3535        ADDC  A, 35H"},
    {0x36, 1, "1000   36          ADDC  A, @R0"},
    {0x37, 1, "1000   37          ADDC  A, @R1"},
    {0x38, 1, "1000   38          ADDC  A, R0"},
    {0x39, 1, "1000   39          ADDC  A, R1"},
    {0x3A, 1, "1000   3A          ADDC  A, R2"},
    {0x3B, 1, "1000   3B          ADDC  A, R3"},
    {0x3C, 1, "1000   3C          ADDC  A, R4"},
    {0x3D, 1, "1000   3D          ADDC  A, R5"},
    {0x3E, 1, "1000   3E          ADDC  A, R6"},
    {0x3F, 1, "1000   3F          ADDC  A, R7"},
    {0x40, 2, "1000   4035        JC    1037H"},
    {0x41, 2, "1000   4135        AJMP  1235H"},
    {0x42, 2, "1000   4235        ORL   35H, A"},
    {0x43, 3, "1000   43357A      ORL   35H, #7AH"},
    {0x44, 2, "1000   4435        ORL   A, #35H"},
    {0x45, 2, "1000   4535        ORL   A, 35H"},
    {0x46, 1, "1000   46          ORL   A, @R0"},
    {0x47, 1, "1000   47          ORL   A, @R1"},
    {0x48, 1, "1000   48          ORL   A, R0"},
    {0x49, 1, "1000   49          ORL   A, R1"},
    {0x4A, 1, "1000   4A          ORL   A, R2"},
    {0x4B, 1, "1000   4B          ORL   A, R3"},
    {0x4C, 1, "1000   4C          ORL   A, R4"},
    {0x4D, 1, "1000   4D          ORL   A, R5"},
    {0x4E, 1, "1000   4E          ORL   A, R6"},
    {0x4F, 1, "1000   4F          ORL   A, R7"},
    {0x50, 2, "1000   5035        JNC   1037H"},
    {0x51, 2, "1000   5135        ACALL 1235H"},
    {0x52, 2, "1000   5235        ANL   35H, A"},
    {0x53, 3, "1000   53357A      ANL   35H, #7AH"},
    {0x54, 2, "1000   5435        ANL   A, #35H"},
    {0x55, 2, "1000   5535        ANL   A, 35H"},
    {0x56, 1, "1000   56          ANL   A, @R0"},
    {0x57, 1, "1000   57          ANL   A, @R1"},
    {0x58, 1, "1000   58          ANL   A, R0"},
    {0x59, 1, "1000   59          ANL   A, R1"},
    {0x5A, 1, "1000   5A          ANL   A, R2"},
    {0x5B, 1, "1000   5B          ANL   A, R3"},
    {0x5C, 1, "1000   5C          ANL   A, R4"},
    {0x5D, 1, "1000   5D          ANL   A, R5"},
    {0x5E, 1, "1000   5E          ANL   A, R6"},
    {0x5F, 1, "1000   5F          ANL   A, R7"},
    {0x60, 2, "1000   6035        JZ    1037H"},
    {0x61, 2, "1000   6135        AJMP  1335H"},
    {0x62, 2, "1000   6235        XRL   35H, A"},
    {0x63, 3, "1000   63357A      XRL   35H, #7AH"},
    {0x64, 2, "1000   6435        XRL   A, #35H"},
    {0x65, 2, "1000   6535        XRL   A, 35H"},
    {0x66, 1, "1000   66          XRL   A, @R0"},
    {0x67, 1, "1000   67          XRL   A, @R1"},
    {0x68, 1, "1000   68          XRL   A, R0"},
    {0x69, 1, "1000   69          XRL   A, R1"},
    {0x6A, 1, "1000   6A          XRL   A, R2"},
    {0x6B, 1, "1000   6B          XRL   A, R3"},
    {0x6C, 1, "1000   6C          XRL   A, R4"},
    {0x6D, 1, "1000   6D          XRL   A, R5"},
    {0x6E, 1, "1000   6E          XRL   A, R6"},
    {0x6F, 1, "1000   6F          XRL   A, R7"},
    {0x70, 2, "1000   7035        JNZ   1037H"},
    {0x71, 2, "1000   7135        ACALL 1335H"},
    {0x72, 2, "1000   7235        ORL   C, 35H"},
    {0x73, 1, "1000   73          JMP   @A+DPTR"},
    {0x74, 2, "1000   7435        MOV   A, #35H"},
    {0x75, 3, "1000   75357A      MOV   35H, #7AH"},
    {0x76, 2, "1000   7635        MOV   @R0, #35H"},
    {0x77, 2, "1000   7735        MOV   @R1, #35H"},
    {0x78, 2, "1000   7835        MOV   R0, #35H"},
    {0x79, 2, "1000   7935        MOV   R1, #35H"},
    {0x7A, 2, "1000   7A35        MOV   R2, #35H"},
    {0x7B, 2, "1000   7B35        MOV   R3, #35H"},
    {0x7C, 2, "1000   7C35        MOV   R4, #35H"},
    {0x7D, 2, "1000   7D35        MOV   R5, #35H"},
    {0x7E, 2, "1000   7E35        MOV   R6, #35H"},
    {0x7F, 2, "1000   7F35        MOV   R7, #35H"},
    {0x80, 2, "1000   8035        SJMP  1037H"},
    {0x81, 2, "1000   8135        AJMP  1435H"},
    {0x82, 2, "1000   8235        ANL   C, 35H"},
    {0x83, 1, "1000   83          MOVC  A, @A+PC"},
    {0x84, 1, "1000   84          DIV   AB"},
    {0x85, 3, "1000   85357A      MOV   7AH, 35H"},
    {0x86, 2, "1000   8635        MOV   35H, @R0"},
    {0x87, 2, "1000   8735        MOV   35H, @R1"},
    {0x88, 2, "1000   8835        MOV   35H, R0"},
    {0x89, 2, "1000   8935        MOV   35H, R1"},
    {0x8A, 2, "1000   8A35        MOV   35H, R2"},
    {0x8B, 2, "1000   8B35        MOV   35H, R3"},
    {0x8C, 2, "1000   8C35        MOV   35H, R4"},
    {0x8D, 2, "1000   8D35        MOV   35H, R5"},
    {0x8E, 2, "1000   8E35        MOV   35H, R6"},
    {0x8F, 2, "1000   8F35        MOV   35H, R7"},
    {0x90, 3, "1000   90357A      MOV   DPTR, #357AH"},
    {0x91, 2, "1000   9135        ACALL 1435H"},
    {0x92, 2, "1000   9235        MOV   35H, C"},
    {0x93, 1, "1000   93          MOVC  A, @A+DPTR"},
    {0x94, 2, "1000   9435        SUBB  A, #35H"},
    {0x95, 2, "1000   9535        SUBB  A, 35H"},
    {0x96, 1, "1000   96          SUBB  A, @R0"},
    {0x97, 1, "1000   97          SUBB  A, @R1"},
    {0x98, 1, "1000   98          SUBB  A, R0"},
    {0x99, 1, "1000   99          SUBB  A, R1"},
    {0x9A, 1, "1000   9A          SUBB  A, R2"},
    {0x9B, 1, "1000   9B          SUBB  A, R3"},
    {0x9C, 1, "1000   9C          SUBB  A, R4"},
    {0x9D, 1, "1000   9D          SUBB  A, R5"},
    {0x9E, 1, "1000   9E          SUBB  A, R6"},
    {0x9F, 1, "1000   9F          SUBB  A, R7"},
    {0xA0, 2, "1000   A035        ORL   C, /35H"},
    {0xA1, 2, "1000   A135        AJMP  1535H"},
    {0xA2, 2, "1000   A235        MOV   C, 35H"},
    {0xA3, 1, "1000   A3          INC   DPTR"},
    {0xA4, 1, "1000   A4          MUL   AB"},
    {0xA5, 1, "1000   A5          ERROR"},
    {0xA6, 2, "1000   A635        MOV   @R0, 35H"},
    {0xA7, 2, "1000   A735        MOV   @R1, 35H"},
    {0xA8, 2, "1000   A835        MOV   R0, 35H"},
    {0xA9, 2, "1000   A935        MOV   R1, 35H"},
    {0xAA, 2, "1000   AA35        MOV   R2, 35H"},
    {0xAB, 2, "1000   AB35        MOV   R3, 35H"},
    {0xAC, 2, "1000   AC35        MOV   R4, 35H"},
    {0xAD, 2, "1000   AD35        MOV   R5, 35H"},
    {0xAE, 2, "1000   AE35        MOV   R6, 35H"},
    {0xAF, 2, "1000   AF35        MOV   R7, 35H"},
    {0xB0, 2, "1000   B035        ANL   C, /35H"},
    {0xB1, 2, "1000   B135        ACALL 1535H"},
    {0xB2, 2, "1000   B235        CPL   35H"},
    {0xB3, 1, "1000   B3          CPL   C"},
    {0xB4, 3, "1000   B4357A      CJNE  A, #35H, 107DH"},
    {0xB5, 3, "1000   B5357A      CJNE  A, 35H, 107DH"},
    {0xB6, 3, "1000   B6357A      CJNE  @R0, #35H, 107DH"},
    {0xB7, 3, "1000   B7357A      CJNE  @R1, #35H, 107DH"},
    {0xB8, 3, "1000   B8357A      CJNE  R0, #35H, 107DH"},
    {0xB9, 3, "1000   B9357A      CJNE  R1, #35H, 107DH"},
    {0xBA, 3, "1000   BA357A      CJNE  R2, #35H, 107DH"},
    {0xBB, 3, "1000   BB357A      CJNE  R3, #35H, 107DH"},
    {0xBC, 3, "1000   BC357A      CJNE  R4, #35H, 107DH"},
    {0xBD, 3, "1000   BD357A      CJNE  R5, #35H, 107DH"},
    {0xBE, 3, "1000   BE357A      CJNE  R6, #35H, 107DH"},
    {0xBF, 3, "1000   BF357A      CJNE  R7, #35H, 107DH"},
    {0xC0, 2, "1000   C035        PUSH  35H"},
    {0xC1, 2, "1000   C135        AJMP  1635H"},
    {0xC2, 2, "1000   C235        CLR   35H"},
    {0xC3, 1, "1000   C3          CLR   C"},
    {0xC4, 1, "1000   C4          SWAP  A"},
    {0xC5, 2, "1000   C535        XCH   A, 35H"},
    {0xC6, 1, "1000   C6          XCH   A, @R0"},
    {0xC7, 1, "1000   C7          XCH   A, @R1"},
    {0xC8, 1, "1000   C8          XCH   A, R0"},
    {0xC9, 1, "1000   C9          XCH   A, R1"},
    {0xCA, 1, "1000   CA          XCH   A, R2"},
    {0xCB, 1, "1000   CB          XCH   A, R3"},
    {0xCC, 1, "1000   CC          XCH   A, R4"},
    {0xCD, 1, "1000   CD          XCH   A, R5"},
    {0xCE, 1, "1000   CE          XCH   A, R6"},
    {0xCF, 1, "1000   CF          XCH   A, R7"},
    {0xD0, 2, "1000   D035        POP   35H"},
    {0xD1, 2, "1000   D135        ACALL 1635H"},
    {0xD2, 2, "1000   D235        SETB  35H"},
    {0xD3, 1, "1000   D3          SETB  C"},
    {0xD4, 1, "1000   D4          DA    A"},
    {0xD5, 3, "1000   D5357A      DJNZ  35H, 107DH"},
    {0xD6, 1, "1000   D6          XCHD  A, @R0"},
    {0xD7, 1, "1000   D7          XCHD  A, @R1"},
    {0xD8, 2, "1000   D835        DJNZ  R0, 1037H"},
    {0xD9, 2, "1000   D935        DJNZ  R1, 1037H"},
    {0xDA, 2, "1000   DA35        DJNZ  R2, 1037H"},
    {0xDB, 2, "1000   DB35        DJNZ  R3, 1037H"},
    {0xDC, 2, "1000   DC35        DJNZ  R4, 1037H"},
    {0xDD, 2, "1000   DD35        DJNZ  R5, 1037H"},
    {0xDE, 2, "1000   DE35        DJNZ  R6, 1037H"},
    {0xDF, 2, "1000   DF35        DJNZ  R7, 1037H"},
    {0xE0, 1, "1000   E0          MOVX  A, @DPTR"},
    {0xE1, 2, "1000   E135        AJMP  1735H"},
    {0xE2, 1, "1000   E2          MOVX  A, @R0"},
    {0xE3, 1, "1000   E3          MOVX  A, @R1"},
    {0xE4, 1, "1000   E4          CLR   A"},
    {0xE5, 2, "1000   E535        MOV   A, 35H"},
    {0xE6, 1, "1000   E6          MOV   A, @R0"},
    {0xE7, 1, "1000   E7          MOV   A, @R1"},
    {0xE8, 1, "1000   E8          MOV   A, R0"},
    {0xE9, 1, "1000   E9          MOV   A, R1"},
    {0xEA, 1, "1000   EA          MOV   A, R2"},
    {0xEB, 1, "1000   EB          MOV   A, R3"},
    {0xEC, 1, "1000   EC          MOV   A, R4"},
    {0xED, 1, "1000   ED          MOV   A, R5"},
    {0xEE, 1, "1000   EE          MOV   A, R6"},
    {0xEF, 1, "1000   EF          MOV   A, R7"},
    {0xF0, 1, "1000   F0          MOVX  @DPTR, A"},
    {0xF1, 2, "1000   F135        ACALL 1735H"},
    {0xF2, 1, "1000   F2          MOVX  @R0, A"},
    {0xF3, 1, "1000   F3          MOVX  @R1, A"},
    {0xF4, 1, "1000   F4          CPL   A"},
    {0xF5, 2, "1000   F535        MOV   35H, A"},
    {0xF6, 1, "1000   F6          MOV   @R0, A"},
    {0xF7, 1, "1000   F7          MOV   @R1, A"},
    {0xF8, 1, "1000   F8          MOV   R0, A"},
    {0xF9, 1, "1000   F9          MOV   R1, A"},
    {0xFA, 1, "1000   FA          MOV   R2, A"},
    {0xFB, 1, "1000   FB          MOV   R3, A"},
    {0xFC, 1, "1000   FC          MOV   R4, A"},
    {0xFD, 1, "1000   FD          MOV   R5, A"},
    {0xFE, 1, "1000   FE          MOV   R6, A"},
    {0xFF, 1, "1000   FF          MOV   R7, A"},
};

class DisassemblerTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCPU> cpu = std::make_unique<TCPU>();

  // Copies bytes upward from the given address. The 16-bit address wraps from FFFFH to 0000H,
  // which later tests rely on when they write three bytes at FFFEH.
  void Put(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) cpu->Code[address++] = b;
  }
};

}  // namespace

TEST_F(DisassemblerTest, EveryOpcodeHasItsLengthAndText) {
  // The table must hold exactly 256 rows in opcode order, so row k is opcode k and no opcode goes
  // untested.
  ASSERT_EQ(std::size(AllOpcodes), 256u);
  for (size_t k = 0; k < 256; ++k) {
    const OpcodeRow& row = AllOpcodes[k];
    // Aborts at the first misplaced row, because every later check would compare against the wrong
    // opcode.
    ASSERT_EQ(row.Opcode, k) << "table out of order";
    SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << int(row.Opcode));
    // The same operand bytes follow every opcode. A 2-byte relative jump lands at 1002H + 35H =
    // 1037H and a 3-byte one at 1003H + 7AH = 107DH. AJMP 21H has top bits 001, which select 100H,
    // so it reaches (1002H & F800H) + 100H + 35H = 1135H.
    Put(0x1000, {row.Opcode, 0x35, 0x7A});
    // The length table must agree with the length the listing implies, and Next must equal the
    // start address plus that length.
    EXPECT_EQ(InstructionLength[row.Opcode], row.Length);
    // Disassemble reads the opcode and its operands from the image's code memory at the given
    // address.
    TDisasmLine line = Disassemble(*cpu, 0x1000);
    EXPECT_EQ(line.Text, row.Line);
    EXPECT_EQ(line.Next, 0x1000 + row.Length);
  }
}

// Each case writes its bytes at its own address and checks the whole line and the next address.
// Bytes from earlier cases stay in code memory, which does not matter because each instruction
// reads only its own length.
TEST_F(DisassemblerTest, OperandFormsAndLeadingZeros) {
  struct Case {
    uint16_t Address;
    std::vector<uint8_t> Bytes;
    const char* Line;
    // The address after the instruction, wrapping at 64K.
    uint16_t Next;
  };
  // SJMP 01H at FFFEH goes from the next address 0000H to 0001H. SJMP FCH (-4) at 0000H goes from
  // 0002H back to FFFEH. ACALL F1H FFH at 07FEH takes page bits 111 from the opcode and 0800H from
  // the next address: 0800H + 0700H + FFH = 0FFFH. CJNE with FDH (-3) at B000H returns to B000H.
  // At AFF0H, 0DH reaches AFF3H + 0DH = B000H.
  const Case cases[] = {
      {0x0000, {0x02, 0x01, 0x00}, "0000   020100      LJMP  0100H", 0x0003},
      {0x0000, {0xA5, 0x12}, "0000   A5          ERROR", 0x0001},
      // Relative targets wrap at 64K in both directions.
      {0xFFFE, {0x80, 0x01}, "FFFE   8001        SJMP  0001H", 0x0000},
      {0x0000, {0x80, 0xFC}, "0000   80FC        SJMP  0FFFEH", 0x0002},
      {0x0010, {0xDF, 0xFE}, "0010   DFFE        DJNZ  R7, 0010H", 0x0012},
      // MOV direct, direct shows the destination (second byte) first.
      {0x0000, {0x85, 0x30, 0x40}, "0000   853040      MOV   40H, 30H", 0x0003},
      {0x0000, {0x90, 0xA0, 0x00}, "0000   90A000      MOV   DPTR, #0A000H", 0x0003},
      {0x0000, {0x90, 0x0A, 0xBC}, "0000   900ABC      MOV   DPTR, #0ABCH", 0x0003},
      {0x0000, {0x90, 0xFF, 0xFF}, "0000   90FFFF      MOV   DPTR, #0FFFFH", 0x0003},
      // The AJMP page comes from the address after the instruction.
      {0x07FE, {0x01, 0x23}, "07FE   0123        AJMP  0823H", 0x0800},
      {0x07FE, {0xF1, 0xFF}, "07FE   F1FF        ACALL 0FFFH", 0x0800},
      {0xF000, {0x01, 0x00}, "F000   0100        AJMP  0F000H", 0xF002},
      // Bit addresses print as plain bytes.
      {0x0000, {0xD2, 0xE7}, "0000   D2E7        SETB  0E7H", 0x0002},
      {0x0000, {0x74, 0xFF}, "0000   74FF        MOV   A, #0FFH", 0x0002},
      {0x0000, {0x74, 0x3F}, "0000   743F        MOV   A, #3FH", 0x0002},
      {0x0000, {0x75, 0xF0, 0xAB}, "0000   75F0AB      MOV   0F0H, #0ABH", 0x0003},
      {0x0000, {0x43, 0xA0, 0x0F}, "0000   43A00F      ORL   0A0H, #0FH", 0x0003},
      {0x0000, {0x02, 0xC0, 0x00}, "0000   02C000      LJMP  0C000H", 0x0003},
      {0x0000, {0x12, 0xAB, 0xCD}, "0000   12ABCD      LCALL 0ABCDH", 0x0003},
      {0x0000, {0x12, 0x12, 0x34}, "0000   121234      LCALL 1234H", 0x0003},
      {0xB000, {0xB4, 0xFA, 0xFD}, "B000   B4FAFD      CJNE  A, #0FAH, 0B000H", 0xB003},
      {0xAFF0, {0xB5, 0xE0, 0x0D}, "AFF0   B5E00D      CJNE  A, 0E0H, 0B000H", 0xAFF3},
      {0xC000, {0xB7, 0xCC, 0x00}, "C000   B7CC00      CJNE  @R1, #0CCH, 0C003H", 0xC003},
      {0x0000, {0x10, 0xFF, 0x7F}, "0000   10FF7F      JBC   0FFH, 0082H", 0x0003},
      {0x0000, {0xD5, 0xDA, 0x00}, "0000   D5DA00      DJNZ  0DAH, 0003H", 0x0003},
      {0x0000, {0xAA, 0xBC}, "0000   AABC        MOV   R2, 0BCH", 0x0002},
      {0x0000, {0x8B, 0xBC}, "0000   8BBC        MOV   0BCH, R3", 0x0002},
      {0x0000, {0xA0, 0xD7}, "0000   A0D7        ORL   C, /0D7H", 0x0002},
  };
  // A5H prints as ERROR with length 1, so the 12H after it is neither shown nor skipped. JBC at
  // 0000H with 7FH reaches 0003H + 7FH = 0082H. AJMP 00H at F000H keeps F000H, since the next
  // address F002H masked to its 2K page is F000H and the page bits are 000.
  for (const Case& c : cases) {
    // The expected line doubles as the trace label, so a failure names its case.
    SCOPED_TRACE(c.Line);
    Put(c.Address, c.Bytes);
    TDisasmLine line = Disassemble(*cpu, c.Address);
    EXPECT_EQ(line.Text, c.Line);
    EXPECT_EQ(line.Next, c.Next);
  }
}

TEST_F(DisassemblerTest, InstructionAtTopOfMemoryReadsOperandsFromZero) {
  // LJMP at FFFFH takes its two address bytes from 0000H and 0001H. The text therefore shows
  // 0AB01H, and Next wraps to 0002H.
  cpu->Code[0xFFFF] = 0x02;
  cpu->Code[0x0000] = 0xAB;
  cpu->Code[0x0001] = 0x01;
  TDisasmLine line = Disassemble(*cpu, 0xFFFF);
  EXPECT_EQ(line.Text, "FFFF   02AB01      LJMP  0AB01H");
  EXPECT_EQ(line.Next, 0x0002);
}

// Column 20 is index 19. The address, three spaces and up to six hex digits take at most 13
// characters, so each line is padded with spaces through index 18. Writing at FFFEH with FFH
// operands gives the widest operand text and makes relative targets wrap. The third byte lands at
// 0000H through Put's wrap.
TEST_F(DisassemblerTest, MnemonicAlwaysStartsInColumn20) {
  for (int op = 0; op < 256; ++op) {
    Put(0xFFFE, {static_cast<uint8_t>(op), 0xFF, 0xFF});
    std::string text = Disassemble(*cpu, 0xFFFE).Text;
    // The line must reach index 19 before that position can be checked.
    ASSERT_GT(text.size(), 19u);
    EXPECT_NE(text[19], ' ') << text;
    EXPECT_EQ(text[18], ' ') << text;
    // DisassembleMnemonic must return exactly the part of the line from the mnemonic onward.
    EXPECT_EQ(text.substr(19), DisassembleMnemonic(*cpu, 0xFFFE));
  }
}

TEST_F(DisassemblerTest, BufferVariantMatchesStringVariant) {
  // Widest operands everywhere: three 0-prefixed numbers fit the buffer.
  Put(0xFFF0, {0xB6, 0xFF, 0xFF});
  char buffer[DisasmBufferSize];
  // DisassembleInto works on the code array itself and returns the next address, not a text
  // length.
  uint16_t next = DisassembleInto(cpu->Code, 0xFFF0, buffer);
  // The relative target is FFF3H + FFH (-1) = FFF2H.
  EXPECT_STREQ(buffer, "FFF0   B6FFFF      CJNE  @R0, #0FFH, 0FFF2H");
  EXPECT_EQ(next, 0xFFF3);
}

// The opcode table's rows agree with themselves: the operand fields of a
// text read only bytes the instruction has, relative targets belong to the
// relative-jump kind and only ACALL/LCALL count as calls.
TEST(OpcodeTableTest, RowsAreConsistent) {
  // Counts the rows whose flow kind is Call.
  int calls = 0;
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << op);
    // The table row for this byte: its template text, length and flow kind.
    const TOpcodeInfo& info = Opcodes[op];
    const std::string text = info.Text;
    // Every instruction needs at least its opcode byte.
    size_t needs = 1;
    // Walks each % field of the template. at() makes a % at the very end fail the test instead of
    // reading past the string.
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
      const char field = text.at(at + 1);
      // Only the field letters 1, 2, j, a and L are allowed.
      ASSERT_NE(std::string("12jaL").find(field), std::string::npos) << text;
      // Fields 2 and L need a third byte and every other field needs a second; needs keeps the
      // largest. A template with %1 and %2, for example, needs 3.
      needs = std::max(needs, size_t(field == '2' || field == 'L' ? 3 : 2));
    }
    // A row may be longer than its fields need, but never shorter.
    EXPECT_LE(needs, info.Length) << text;
    // A %j field appears exactly in the rows whose flow is Relative, checked in both directions.
    EXPECT_EQ(text.find("%j") != std::string::npos, info.Flow == TFlow::Relative) << text;
    if (info.Flow == TFlow::Call) ++calls;
  }
  EXPECT_EQ(calls, 9);  // eight ACALL pages and LCALL
  // RET at 22H and RETI at 32H must both be marked Return.
  EXPECT_EQ(Opcodes[0x22].Flow, TFlow::Return);
  EXPECT_EQ(Opcodes[0x32].Flow, TFlow::Return);
}
