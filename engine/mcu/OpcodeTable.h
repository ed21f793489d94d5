#pragma once
// The 8051 instruction set as one table: for every opcode its length, its
// machine cycles, the kind of control flow it has and the text the
// disassembler writes for it. The simulators take lengths and cycles from
// here, execution control its call test and the disassembler its texts.
#include <array>
#include <cstdint>

namespace wb51 {

// How an instruction continues the program.
enum class TFlow : uint8_t {
  Plain,     // falls through to the next instruction
  Jump,      // AJMP, LJMP, JMP @A+DPTR
  Relative,  // conditional or short jumps with an 8-bit displacement
  Call,      // ACALL, LCALL
  Return,    // RET, RETI
};

struct TOpcodeInfo {
  uint8_t Length;  // 1, 2 or 3 bytes; the undefined opcode A5H counts as 1
  uint8_t Cycles;  // machine cycles of the 12-clock core: 1, 2 or 4 (MUL, DIV)
  TFlow Flow;
  // Mnemonic and operands, the mnemonic padded to six characters. Operand
  // fields: %1 and %2 the byte after the opcode and the one after that,
  // %j the target of the relative jump (its displacement is the last
  // byte), %a the 11-bit target of AJMP/ACALL, %L the 16-bit address or
  // constant in bytes 1 and 2. Numbers are written in hexadecimal with the
  // suffix H and a leading 0 before a letter.
  const char* Text;
};

// clang-format off
inline constexpr TOpcodeInfo Opcodes[256] = {
    {1, 1, TFlow::Plain, "NOP"},  // 00
    {2, 2, TFlow::Jump, "AJMP  %a"},  // 01
    {3, 2, TFlow::Jump, "LJMP  %L"},  // 02
    {1, 1, TFlow::Plain, "RR    A"},  // 03
    {1, 1, TFlow::Plain, "INC   A"},  // 04
    {2, 1, TFlow::Plain, "INC   %1"},  // 05
    {1, 1, TFlow::Plain, "INC   @R0"},  // 06
    {1, 1, TFlow::Plain, "INC   @R1"},  // 07
    {1, 1, TFlow::Plain, "INC   R0"},  // 08
    {1, 1, TFlow::Plain, "INC   R1"},  // 09
    {1, 1, TFlow::Plain, "INC   R2"},  // 0A
    {1, 1, TFlow::Plain, "INC   R3"},  // 0B
    {1, 1, TFlow::Plain, "INC   R4"},  // 0C
    {1, 1, TFlow::Plain, "INC   R5"},  // 0D
    {1, 1, TFlow::Plain, "INC   R6"},  // 0E
    {1, 1, TFlow::Plain, "INC   R7"},  // 0F
    {3, 2, TFlow::Relative, "JBC   %1, %j"},  // 10
    {2, 2, TFlow::Call, "ACALL %a"},  // 11
    {3, 2, TFlow::Call, "LCALL %L"},  // 12
    {1, 1, TFlow::Plain, "RRC   A"},  // 13
    {1, 1, TFlow::Plain, "DEC   A"},  // 14
    {2, 1, TFlow::Plain, "DEC   %1"},  // 15
    {1, 1, TFlow::Plain, "DEC   @R0"},  // 16
    {1, 1, TFlow::Plain, "DEC   @R1"},  // 17
    {1, 1, TFlow::Plain, "DEC   R0"},  // 18
    {1, 1, TFlow::Plain, "DEC   R1"},  // 19
    {1, 1, TFlow::Plain, "DEC   R2"},  // 1A
    {1, 1, TFlow::Plain, "DEC   R3"},  // 1B
    {1, 1, TFlow::Plain, "DEC   R4"},  // 1C
    {1, 1, TFlow::Plain, "DEC   R5"},  // 1D
    {1, 1, TFlow::Plain, "DEC   R6"},  // 1E
    {1, 1, TFlow::Plain, "DEC   R7"},  // 1F
    {3, 2, TFlow::Relative, "JB    %1, %j"},  // 20
    {2, 2, TFlow::Jump, "AJMP  %a"},  // 21
    {1, 2, TFlow::Return, "RET"},  // 22
    {1, 1, TFlow::Plain, "RL    A"},  // 23
    {2, 1, TFlow::Plain, "ADD   A, #%1"},  // 24
    {2, 1, TFlow::Plain, "ADD   A, %1"},  // 25
    {1, 1, TFlow::Plain, "ADD   A, @R0"},  // 26
    {1, 1, TFlow::Plain, "ADD   A, @R1"},  // 27
    {1, 1, TFlow::Plain, "ADD   A, R0"},  // 28
    {1, 1, TFlow::Plain, "ADD   A, R1"},  // 29
    {1, 1, TFlow::Plain, "ADD   A, R2"},  // 2A
    {1, 1, TFlow::Plain, "ADD   A, R3"},  // 2B
    {1, 1, TFlow::Plain, "ADD   A, R4"},  // 2C
    {1, 1, TFlow::Plain, "ADD   A, R5"},  // 2D
    {1, 1, TFlow::Plain, "ADD   A, R6"},  // 2E
    {1, 1, TFlow::Plain, "ADD   A, R7"},  // 2F
    {3, 2, TFlow::Relative, "JNB   %1, %j"},  // 30
    {2, 2, TFlow::Call, "ACALL %a"},  // 31
    {1, 2, TFlow::Return, "RETI"},  // 32
    {1, 1, TFlow::Plain, "RLC   A"},  // 33
    {2, 1, TFlow::Plain, "ADDC  A, #%1"},  // 34
    {2, 1, TFlow::Plain, "ADDC  A, %1"},  // 35
    {1, 1, TFlow::Plain, "ADDC  A, @R0"},  // 36
    {1, 1, TFlow::Plain, "ADDC  A, @R1"},  // 37
    {1, 1, TFlow::Plain, "ADDC  A, R0"},  // 38
    {1, 1, TFlow::Plain, "ADDC  A, R1"},  // 39
    {1, 1, TFlow::Plain, "ADDC  A, R2"},  // 3A
    {1, 1, TFlow::Plain, "ADDC  A, R3"},  // 3B
    {1, 1, TFlow::Plain, "ADDC  A, R4"},  // 3C
    {1, 1, TFlow::Plain, "ADDC  A, R5"},  // 3D
    {1, 1, TFlow::Plain, "ADDC  A, R6"},  // 3E
    {1, 1, TFlow::Plain, "ADDC  A, R7"},  // 3F
    {2, 2, TFlow::Relative, "JC    %j"},  // 40
    {2, 2, TFlow::Jump, "AJMP  %a"},  // 41
    {2, 1, TFlow::Plain, "ORL   %1, A"},  // 42
    {3, 2, TFlow::Plain, "ORL   %1, #%2"},  // 43
    {2, 1, TFlow::Plain, "ORL   A, #%1"},  // 44
    {2, 1, TFlow::Plain, "ORL   A, %1"},  // 45
    {1, 1, TFlow::Plain, "ORL   A, @R0"},  // 46
    {1, 1, TFlow::Plain, "ORL   A, @R1"},  // 47
    {1, 1, TFlow::Plain, "ORL   A, R0"},  // 48
    {1, 1, TFlow::Plain, "ORL   A, R1"},  // 49
    {1, 1, TFlow::Plain, "ORL   A, R2"},  // 4A
    {1, 1, TFlow::Plain, "ORL   A, R3"},  // 4B
    {1, 1, TFlow::Plain, "ORL   A, R4"},  // 4C
    {1, 1, TFlow::Plain, "ORL   A, R5"},  // 4D
    {1, 1, TFlow::Plain, "ORL   A, R6"},  // 4E
    {1, 1, TFlow::Plain, "ORL   A, R7"},  // 4F
    {2, 2, TFlow::Relative, "JNC   %j"},  // 50
    {2, 2, TFlow::Call, "ACALL %a"},  // 51
    {2, 1, TFlow::Plain, "ANL   %1, A"},  // 52
    {3, 2, TFlow::Plain, "ANL   %1, #%2"},  // 53
    {2, 1, TFlow::Plain, "ANL   A, #%1"},  // 54
    {2, 1, TFlow::Plain, "ANL   A, %1"},  // 55
    {1, 1, TFlow::Plain, "ANL   A, @R0"},  // 56
    {1, 1, TFlow::Plain, "ANL   A, @R1"},  // 57
    {1, 1, TFlow::Plain, "ANL   A, R0"},  // 58
    {1, 1, TFlow::Plain, "ANL   A, R1"},  // 59
    {1, 1, TFlow::Plain, "ANL   A, R2"},  // 5A
    {1, 1, TFlow::Plain, "ANL   A, R3"},  // 5B
    {1, 1, TFlow::Plain, "ANL   A, R4"},  // 5C
    {1, 1, TFlow::Plain, "ANL   A, R5"},  // 5D
    {1, 1, TFlow::Plain, "ANL   A, R6"},  // 5E
    {1, 1, TFlow::Plain, "ANL   A, R7"},  // 5F
    {2, 2, TFlow::Relative, "JZ    %j"},  // 60
    {2, 2, TFlow::Jump, "AJMP  %a"},  // 61
    {2, 1, TFlow::Plain, "XRL   %1, A"},  // 62
    {3, 2, TFlow::Plain, "XRL   %1, #%2"},  // 63
    {2, 1, TFlow::Plain, "XRL   A, #%1"},  // 64
    {2, 1, TFlow::Plain, "XRL   A, %1"},  // 65
    {1, 1, TFlow::Plain, "XRL   A, @R0"},  // 66
    {1, 1, TFlow::Plain, "XRL   A, @R1"},  // 67
    {1, 1, TFlow::Plain, "XRL   A, R0"},  // 68
    {1, 1, TFlow::Plain, "XRL   A, R1"},  // 69
    {1, 1, TFlow::Plain, "XRL   A, R2"},  // 6A
    {1, 1, TFlow::Plain, "XRL   A, R3"},  // 6B
    {1, 1, TFlow::Plain, "XRL   A, R4"},  // 6C
    {1, 1, TFlow::Plain, "XRL   A, R5"},  // 6D
    {1, 1, TFlow::Plain, "XRL   A, R6"},  // 6E
    {1, 1, TFlow::Plain, "XRL   A, R7"},  // 6F
    {2, 2, TFlow::Relative, "JNZ   %j"},  // 70
    {2, 2, TFlow::Call, "ACALL %a"},  // 71
    {2, 2, TFlow::Plain, "ORL   C, %1"},  // 72
    {1, 2, TFlow::Jump, "JMP   @A+DPTR"},  // 73
    {2, 1, TFlow::Plain, "MOV   A, #%1"},  // 74
    {3, 2, TFlow::Plain, "MOV   %1, #%2"},  // 75
    {2, 1, TFlow::Plain, "MOV   @R0, #%1"},  // 76
    {2, 1, TFlow::Plain, "MOV   @R1, #%1"},  // 77
    {2, 1, TFlow::Plain, "MOV   R0, #%1"},  // 78
    {2, 1, TFlow::Plain, "MOV   R1, #%1"},  // 79
    {2, 1, TFlow::Plain, "MOV   R2, #%1"},  // 7A
    {2, 1, TFlow::Plain, "MOV   R3, #%1"},  // 7B
    {2, 1, TFlow::Plain, "MOV   R4, #%1"},  // 7C
    {2, 1, TFlow::Plain, "MOV   R5, #%1"},  // 7D
    {2, 1, TFlow::Plain, "MOV   R6, #%1"},  // 7E
    {2, 1, TFlow::Plain, "MOV   R7, #%1"},  // 7F
    {2, 2, TFlow::Relative, "SJMP  %j"},  // 80
    {2, 2, TFlow::Jump, "AJMP  %a"},  // 81
    {2, 2, TFlow::Plain, "ANL   C, %1"},  // 82
    {1, 2, TFlow::Plain, "MOVC  A, @A+PC"},  // 83
    {1, 4, TFlow::Plain, "DIV   AB"},  // 84
    {3, 2, TFlow::Plain, "MOV   %2, %1"},  // 85
    {2, 2, TFlow::Plain, "MOV   %1, @R0"},  // 86
    {2, 2, TFlow::Plain, "MOV   %1, @R1"},  // 87
    {2, 2, TFlow::Plain, "MOV   %1, R0"},  // 88
    {2, 2, TFlow::Plain, "MOV   %1, R1"},  // 89
    {2, 2, TFlow::Plain, "MOV   %1, R2"},  // 8A
    {2, 2, TFlow::Plain, "MOV   %1, R3"},  // 8B
    {2, 2, TFlow::Plain, "MOV   %1, R4"},  // 8C
    {2, 2, TFlow::Plain, "MOV   %1, R5"},  // 8D
    {2, 2, TFlow::Plain, "MOV   %1, R6"},  // 8E
    {2, 2, TFlow::Plain, "MOV   %1, R7"},  // 8F
    {3, 2, TFlow::Plain, "MOV   DPTR, #%L"},  // 90
    {2, 2, TFlow::Call, "ACALL %a"},  // 91
    {2, 2, TFlow::Plain, "MOV   %1, C"},  // 92
    {1, 2, TFlow::Plain, "MOVC  A, @A+DPTR"},  // 93
    {2, 1, TFlow::Plain, "SUBB  A, #%1"},  // 94
    {2, 1, TFlow::Plain, "SUBB  A, %1"},  // 95
    {1, 1, TFlow::Plain, "SUBB  A, @R0"},  // 96
    {1, 1, TFlow::Plain, "SUBB  A, @R1"},  // 97
    {1, 1, TFlow::Plain, "SUBB  A, R0"},  // 98
    {1, 1, TFlow::Plain, "SUBB  A, R1"},  // 99
    {1, 1, TFlow::Plain, "SUBB  A, R2"},  // 9A
    {1, 1, TFlow::Plain, "SUBB  A, R3"},  // 9B
    {1, 1, TFlow::Plain, "SUBB  A, R4"},  // 9C
    {1, 1, TFlow::Plain, "SUBB  A, R5"},  // 9D
    {1, 1, TFlow::Plain, "SUBB  A, R6"},  // 9E
    {1, 1, TFlow::Plain, "SUBB  A, R7"},  // 9F
    {2, 2, TFlow::Plain, "ORL   C, /%1"},  // A0
    {2, 2, TFlow::Jump, "AJMP  %a"},  // A1
    {2, 1, TFlow::Plain, "MOV   C, %1"},  // A2
    {1, 2, TFlow::Plain, "INC   DPTR"},  // A3
    {1, 4, TFlow::Plain, "MUL   AB"},  // A4
    {1, 1, TFlow::Plain, "ERROR"},  // A5
    {2, 2, TFlow::Plain, "MOV   @R0, %1"},  // A6
    {2, 2, TFlow::Plain, "MOV   @R1, %1"},  // A7
    {2, 2, TFlow::Plain, "MOV   R0, %1"},  // A8
    {2, 2, TFlow::Plain, "MOV   R1, %1"},  // A9
    {2, 2, TFlow::Plain, "MOV   R2, %1"},  // AA
    {2, 2, TFlow::Plain, "MOV   R3, %1"},  // AB
    {2, 2, TFlow::Plain, "MOV   R4, %1"},  // AC
    {2, 2, TFlow::Plain, "MOV   R5, %1"},  // AD
    {2, 2, TFlow::Plain, "MOV   R6, %1"},  // AE
    {2, 2, TFlow::Plain, "MOV   R7, %1"},  // AF
    {2, 2, TFlow::Plain, "ANL   C, /%1"},  // B0
    {2, 2, TFlow::Call, "ACALL %a"},  // B1
    {2, 1, TFlow::Plain, "CPL   %1"},  // B2
    {1, 1, TFlow::Plain, "CPL   C"},  // B3
    {3, 2, TFlow::Relative, "CJNE  A, #%1, %j"},  // B4
    {3, 2, TFlow::Relative, "CJNE  A, %1, %j"},  // B5
    {3, 2, TFlow::Relative, "CJNE  @R0, #%1, %j"},  // B6
    {3, 2, TFlow::Relative, "CJNE  @R1, #%1, %j"},  // B7
    {3, 2, TFlow::Relative, "CJNE  R0, #%1, %j"},  // B8
    {3, 2, TFlow::Relative, "CJNE  R1, #%1, %j"},  // B9
    {3, 2, TFlow::Relative, "CJNE  R2, #%1, %j"},  // BA
    {3, 2, TFlow::Relative, "CJNE  R3, #%1, %j"},  // BB
    {3, 2, TFlow::Relative, "CJNE  R4, #%1, %j"},  // BC
    {3, 2, TFlow::Relative, "CJNE  R5, #%1, %j"},  // BD
    {3, 2, TFlow::Relative, "CJNE  R6, #%1, %j"},  // BE
    {3, 2, TFlow::Relative, "CJNE  R7, #%1, %j"},  // BF
    {2, 2, TFlow::Plain, "PUSH  %1"},  // C0
    {2, 2, TFlow::Jump, "AJMP  %a"},  // C1
    {2, 1, TFlow::Plain, "CLR   %1"},  // C2
    {1, 1, TFlow::Plain, "CLR   C"},  // C3
    {1, 1, TFlow::Plain, "SWAP  A"},  // C4
    {2, 1, TFlow::Plain, "XCH   A, %1"},  // C5
    {1, 1, TFlow::Plain, "XCH   A, @R0"},  // C6
    {1, 1, TFlow::Plain, "XCH   A, @R1"},  // C7
    {1, 1, TFlow::Plain, "XCH   A, R0"},  // C8
    {1, 1, TFlow::Plain, "XCH   A, R1"},  // C9
    {1, 1, TFlow::Plain, "XCH   A, R2"},  // CA
    {1, 1, TFlow::Plain, "XCH   A, R3"},  // CB
    {1, 1, TFlow::Plain, "XCH   A, R4"},  // CC
    {1, 1, TFlow::Plain, "XCH   A, R5"},  // CD
    {1, 1, TFlow::Plain, "XCH   A, R6"},  // CE
    {1, 1, TFlow::Plain, "XCH   A, R7"},  // CF
    {2, 2, TFlow::Plain, "POP   %1"},  // D0
    {2, 2, TFlow::Call, "ACALL %a"},  // D1
    {2, 1, TFlow::Plain, "SETB  %1"},  // D2
    {1, 1, TFlow::Plain, "SETB  C"},  // D3
    {1, 1, TFlow::Plain, "DA    A"},  // D4
    {3, 2, TFlow::Relative, "DJNZ  %1, %j"},  // D5
    {1, 1, TFlow::Plain, "XCHD  A, @R0"},  // D6
    {1, 1, TFlow::Plain, "XCHD  A, @R1"},  // D7
    {2, 2, TFlow::Relative, "DJNZ  R0, %j"},  // D8
    {2, 2, TFlow::Relative, "DJNZ  R1, %j"},  // D9
    {2, 2, TFlow::Relative, "DJNZ  R2, %j"},  // DA
    {2, 2, TFlow::Relative, "DJNZ  R3, %j"},  // DB
    {2, 2, TFlow::Relative, "DJNZ  R4, %j"},  // DC
    {2, 2, TFlow::Relative, "DJNZ  R5, %j"},  // DD
    {2, 2, TFlow::Relative, "DJNZ  R6, %j"},  // DE
    {2, 2, TFlow::Relative, "DJNZ  R7, %j"},  // DF
    {1, 2, TFlow::Plain, "MOVX  A, @DPTR"},  // E0
    {2, 2, TFlow::Jump, "AJMP  %a"},  // E1
    {1, 2, TFlow::Plain, "MOVX  A, @R0"},  // E2
    {1, 2, TFlow::Plain, "MOVX  A, @R1"},  // E3
    {1, 1, TFlow::Plain, "CLR   A"},  // E4
    {2, 1, TFlow::Plain, "MOV   A, %1"},  // E5
    {1, 1, TFlow::Plain, "MOV   A, @R0"},  // E6
    {1, 1, TFlow::Plain, "MOV   A, @R1"},  // E7
    {1, 1, TFlow::Plain, "MOV   A, R0"},  // E8
    {1, 1, TFlow::Plain, "MOV   A, R1"},  // E9
    {1, 1, TFlow::Plain, "MOV   A, R2"},  // EA
    {1, 1, TFlow::Plain, "MOV   A, R3"},  // EB
    {1, 1, TFlow::Plain, "MOV   A, R4"},  // EC
    {1, 1, TFlow::Plain, "MOV   A, R5"},  // ED
    {1, 1, TFlow::Plain, "MOV   A, R6"},  // EE
    {1, 1, TFlow::Plain, "MOV   A, R7"},  // EF
    {1, 2, TFlow::Plain, "MOVX  @DPTR, A"},  // F0
    {2, 2, TFlow::Call, "ACALL %a"},  // F1
    {1, 2, TFlow::Plain, "MOVX  @R0, A"},  // F2
    {1, 2, TFlow::Plain, "MOVX  @R1, A"},  // F3
    {1, 1, TFlow::Plain, "CPL   A"},  // F4
    {2, 1, TFlow::Plain, "MOV   %1, A"},  // F5
    {1, 1, TFlow::Plain, "MOV   @R0, A"},  // F6
    {1, 1, TFlow::Plain, "MOV   @R1, A"},  // F7
    {1, 1, TFlow::Plain, "MOV   R0, A"},  // F8
    {1, 1, TFlow::Plain, "MOV   R1, A"},  // F9
    {1, 1, TFlow::Plain, "MOV   R2, A"},  // FA
    {1, 1, TFlow::Plain, "MOV   R3, A"},  // FB
    {1, 1, TFlow::Plain, "MOV   R4, A"},  // FC
    {1, 1, TFlow::Plain, "MOV   R5, A"},  // FD
    {1, 1, TFlow::Plain, "MOV   R6, A"},  // FE
    {1, 1, TFlow::Plain, "MOV   R7, A"},  // FF
};
// clang-format on

// Length in bytes of every opcode (the table's lengths as one byte array,
// for the simulator's inner loop).
inline constexpr std::array<uint8_t, 256> InstructionLength = [] {
  std::array<uint8_t, 256> lengths{};
  for (size_t op = 0; op < 256; ++op) lengths[op] = Opcodes[op].Length;
  return lengths;
}();

// Machine cycles of every opcode, for the whole-machine simulator's clock.
inline constexpr std::array<uint8_t, 256> InstructionCycles = [] {
  std::array<uint8_t, 256> cycles{};
  for (size_t op = 0; op < 256; ++op) cycles[op] = Opcodes[op].Cycles;
  return cycles;
}();

// ACALL (any of the eight aaa10001 opcodes) or LCALL.
constexpr bool IsCallOpcode(uint8_t op) { return Opcodes[op].Flow == TFlow::Call; }

}  // namespace wb51
