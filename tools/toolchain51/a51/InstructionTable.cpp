/*
 * Holds the 8051 instruction forms in one static vector, built on first use, and a static map from
 * each mnemonic to pointers into that vector, built from it on first lookup. FormsOf and
 * IsMnemonic read only the map, while AllForms hands out the vector itself. The map's pointers
 * stay valid because the vector is a function-local static that nothing changes after
 * construction. Each mnemonic's list keeps the table's row order, and the encoder takes the first
 * matching form, so the order of rows sharing a mnemonic decides which form wins.
 */
#include "a51/InstructionTable.h"

#include <unordered_map>

namespace wb51::a51 {

namespace {

using P = TOpPat;
// N fills the unused operand slots, so a form with fewer than three operands has N at its end;
// NOP, RET and RETI have N in all three.
constexpr P N = P::None;

// Operand bytes follow the opcode in operand order, except MOV direct,direct
// (source first), handled by the encoder.
const std::vector<TForm>& Table() {
  // Rows with Rn or AtRi hold the base opcode, and the register number is added to it: MOV A,R5
  // gives 0xE8 + 5 = 0xED, and DEC @R1 gives 0x16 + 1 = 0x17. Size counts the opcode and its
  // operand bytes, so CJNE A,#data,rel is 3: opcode, immediate and offset.
  static const std::vector<TForm> forms = {
      {"ACALL", {P::Addr11, N, N}, 0x11, 2},
      {"ADD", {P::A, P::Rn, N}, 0x28, 1},
      {"ADD", {P::A, P::Direct, N}, 0x25, 2},
      {"ADD", {P::A, P::AtRi, N}, 0x26, 1},
      {"ADD", {P::A, P::Imm8, N}, 0x24, 2},
      {"ADDC", {P::A, P::Rn, N}, 0x38, 1},
      {"ADDC", {P::A, P::Direct, N}, 0x35, 2},
      {"ADDC", {P::A, P::AtRi, N}, 0x36, 1},
      {"ADDC", {P::A, P::Imm8, N}, 0x34, 2},
      {"AJMP", {P::Addr11, N, N}, 0x01, 2},
      {"ANL", {P::A, P::Rn, N}, 0x58, 1},
      {"ANL", {P::A, P::Direct, N}, 0x55, 2},
      {"ANL", {P::A, P::AtRi, N}, 0x56, 1},
      {"ANL", {P::A, P::Imm8, N}, 0x54, 2},
      {"ANL", {P::Direct, P::A, N}, 0x52, 2},
      {"ANL", {P::Direct, P::Imm8, N}, 0x53, 3},
      {"ANL", {P::C, P::Bit, N}, 0x82, 2},
      {"ANL", {P::C, P::NotBit, N}, 0xB0, 2},
      {"CJNE", {P::A, P::Direct, P::Rel}, 0xB5, 3},
      {"CJNE", {P::A, P::Imm8, P::Rel}, 0xB4, 3},
      {"CJNE", {P::Rn, P::Imm8, P::Rel}, 0xB8, 3},
      {"CJNE", {P::AtRi, P::Imm8, P::Rel}, 0xB6, 3},
      {"CLR", {P::A, N, N}, 0xE4, 1},
      {"CLR", {P::C, N, N}, 0xC3, 1},
      {"CLR", {P::Bit, N, N}, 0xC2, 2},
      {"CPL", {P::A, N, N}, 0xF4, 1},
      {"CPL", {P::C, N, N}, 0xB3, 1},
      {"CPL", {P::Bit, N, N}, 0xB2, 2},
      {"DA", {P::A, N, N}, 0xD4, 1},
      {"DEC", {P::A, N, N}, 0x14, 1},
      {"DEC", {P::Rn, N, N}, 0x18, 1},
      {"DEC", {P::Direct, N, N}, 0x15, 2},
      {"DEC", {P::AtRi, N, N}, 0x16, 1},
      {"DIV", {P::AB, N, N}, 0x84, 1},
      {"DJNZ", {P::Rn, P::Rel, N}, 0xD8, 2},
      {"DJNZ", {P::Direct, P::Rel, N}, 0xD5, 3},
      {"INC", {P::A, N, N}, 0x04, 1},
      {"INC", {P::Rn, N, N}, 0x08, 1},
      {"INC", {P::Direct, N, N}, 0x05, 2},
      {"INC", {P::AtRi, N, N}, 0x06, 1},
      {"INC", {P::DPTR, N, N}, 0xA3, 1},
      {"JB", {P::Bit, P::Rel, N}, 0x20, 3},
      {"JBC", {P::Bit, P::Rel, N}, 0x10, 3},
      {"JC", {P::Rel, N, N}, 0x40, 2},
      {"JMP", {P::AtADPTR, N, N}, 0x73, 1},
      {"JNB", {P::Bit, P::Rel, N}, 0x30, 3},
      {"JNC", {P::Rel, N, N}, 0x50, 2},
      {"JNZ", {P::Rel, N, N}, 0x70, 2},
      {"JZ", {P::Rel, N, N}, 0x60, 2},
      {"LCALL", {P::Addr16, N, N}, 0x12, 3},
      {"LJMP", {P::Addr16, N, N}, 0x02, 3},
      {"MOV", {P::A, P::Rn, N}, 0xE8, 1},
      {"MOV", {P::A, P::Direct, N}, 0xE5, 2},
      {"MOV", {P::A, P::AtRi, N}, 0xE6, 1},
      {"MOV", {P::A, P::Imm8, N}, 0x74, 2},
      {"MOV", {P::Rn, P::A, N}, 0xF8, 1},
      {"MOV", {P::Rn, P::Direct, N}, 0xA8, 2},
      {"MOV", {P::Rn, P::Imm8, N}, 0x78, 2},
      {"MOV", {P::Direct, P::A, N}, 0xF5, 2},
      {"MOV", {P::Direct, P::Rn, N}, 0x88, 2},
      {"MOV", {P::Direct, P::Direct, N}, 0x85, 3},
      {"MOV", {P::Direct, P::AtRi, N}, 0x86, 2},
      {"MOV", {P::Direct, P::Imm8, N}, 0x75, 3},
      {"MOV", {P::AtRi, P::A, N}, 0xF6, 1},
      {"MOV", {P::AtRi, P::Direct, N}, 0xA6, 2},
      {"MOV", {P::AtRi, P::Imm8, N}, 0x76, 2},
      {"MOV", {P::C, P::Bit, N}, 0xA2, 2},
      {"MOV", {P::Bit, P::C, N}, 0x92, 2},
      {"MOV", {P::DPTR, P::Imm16, N}, 0x90, 3},
      {"MOVC", {P::A, P::AtADPTR, N}, 0x93, 1},
      {"MOVC", {P::A, P::AtAPC, N}, 0x83, 1},
      {"MOVX", {P::A, P::AtRi, N}, 0xE2, 1},
      {"MOVX", {P::A, P::AtDPTR, N}, 0xE0, 1},
      {"MOVX", {P::AtRi, P::A, N}, 0xF2, 1},
      {"MOVX", {P::AtDPTR, P::A, N}, 0xF0, 1},
      {"MUL", {P::AB, N, N}, 0xA4, 1},
      {"NOP", {N, N, N}, 0x00, 1},
      {"ORL", {P::A, P::Rn, N}, 0x48, 1},
      {"ORL", {P::A, P::Direct, N}, 0x45, 2},
      {"ORL", {P::A, P::AtRi, N}, 0x46, 1},
      {"ORL", {P::A, P::Imm8, N}, 0x44, 2},
      {"ORL", {P::Direct, P::A, N}, 0x42, 2},
      {"ORL", {P::Direct, P::Imm8, N}, 0x43, 3},
      {"ORL", {P::C, P::Bit, N}, 0x72, 2},
      {"ORL", {P::C, P::NotBit, N}, 0xA0, 2},
      {"POP", {P::Direct, N, N}, 0xD0, 2},
      {"PUSH", {P::Direct, N, N}, 0xC0, 2},
      {"RET", {N, N, N}, 0x22, 1},
      {"RETI", {N, N, N}, 0x32, 1},
      {"RL", {P::A, N, N}, 0x23, 1},
      {"RLC", {P::A, N, N}, 0x33, 1},
      {"RR", {P::A, N, N}, 0x03, 1},
      {"RRC", {P::A, N, N}, 0x13, 1},
      {"SETB", {P::C, N, N}, 0xD3, 1},
      {"SETB", {P::Bit, N, N}, 0xD2, 2},
      {"SJMP", {P::Rel, N, N}, 0x80, 2},
      {"SUBB", {P::A, P::Rn, N}, 0x98, 1},
      {"SUBB", {P::A, P::Direct, N}, 0x95, 2},
      {"SUBB", {P::A, P::AtRi, N}, 0x96, 1},
      {"SUBB", {P::A, P::Imm8, N}, 0x94, 2},
      {"SWAP", {P::A, N, N}, 0xC4, 1},
      {"XCH", {P::A, P::Rn, N}, 0xC8, 1},
      {"XCH", {P::A, P::Direct, N}, 0xC5, 2},
      {"XCH", {P::A, P::AtRi, N}, 0xC6, 1},
      {"XCHD", {P::A, P::AtRi, N}, 0xD6, 1},
      {"XRL", {P::A, P::Rn, N}, 0x68, 1},
      {"XRL", {P::A, P::Direct, N}, 0x65, 2},
      {"XRL", {P::A, P::AtRi, N}, 0x66, 1},
      {"XRL", {P::A, P::Imm8, N}, 0x64, 2},
      {"XRL", {P::Direct, P::A, N}, 0x62, 2},
      {"XRL", {P::Direct, P::Imm8, N}, 0x63, 3},
  };
  // The reference is to a function-local static, so it stays valid until the program ends.
  return forms;
}

// Keys are std::string copies of each row's Mnemonic. The values point into Table()'s vector, so
// that vector must not be resized or reordered once this map exists.
const std::unordered_map<std::string, std::vector<const TForm*>>& Index() {
  static const std::unordered_map<std::string, std::vector<const TForm*>> index = [] {
    std::unordered_map<std::string, std::vector<const TForm*>> m;
    // operator[] creates an empty list the first time a mnemonic is seen, and each row then
    // appends to it; "ADD", for example, collects its four forms in row order.
    for (const TForm& f : Table()) m[f.Mnemonic].push_back(&f);
    return m;
  }();
  return index;
}

}  // namespace

// The lookup is exact, so the caller must pass upper case. An unknown mnemonic gets the shared
// static empty list, which the caller can iterate without first checking for a match.
const std::vector<const TForm*>& FormsOf(const std::string& mnemonic) {
  static const std::vector<const TForm*> none;
  auto it = Index().find(mnemonic);
  // Both calls to Index() return the same static map, so comparing the iterator with its end() is
  // valid.
  return it == Index().end() ? none : it->second;
}

// CALL is accepted here because it has no row. JMP is found through its @A+DPTR row.
bool IsMnemonic(const std::string& upper) { return upper == "CALL" || Index().count(upper) != 0; }

// Returns the table itself, in row order, without copying it.
const std::vector<TForm>& AllForms() { return Table(); }

}  // namespace wb51::a51
