#pragma once
// The 8051 instruction set as forms: a mnemonic, the kinds of its operands
// and the opcode. The encoder picks the first form whose operand kinds
// match what was written.
#include <cstdint>
#include <string>
#include <vector>

namespace wb51::a51 {

// Operand kinds of a form.
enum class TOpPat : uint8_t {
  None,
  A,   // accumulator
  AB,  // MUL AB, DIV AB
  C,   // carry
  DPTR,
  AtDPTR,   // @DPTR
  AtADPTR,  // @A+DPTR
  AtAPC,    // @A+PC
  Rn,       // R0..R7: added to the opcode
  AtRi,     // @R0, @R1: added to the opcode
  Imm8,     // #data
  Imm16,    // #data16
  Direct,   // direct address
  Bit,      // bit address
  NotBit,   // /bit
  Rel,      // relative jump target
  Addr11,   // AJMP/ACALL target
  Addr16,   // LJMP/LCALL target
};

struct TForm {
  const char* Mnemonic;
  TOpPat Ops[3];
  uint8_t Opcode;
  uint8_t Size;  // bytes
};

// All forms of a mnemonic (upper case), in the table's order; empty for an
// unknown mnemonic. JMP and CALL are not in the table: the assembler turns
// them into SJMP/AJMP/LJMP and ACALL/LCALL.
const std::vector<const TForm*>& FormsOf(const std::string& mnemonic);
bool IsMnemonic(const std::string& upper);  // including JMP and CALL

// Every form, for tests.
const std::vector<TForm>& AllForms();

}  // namespace wb51::a51
