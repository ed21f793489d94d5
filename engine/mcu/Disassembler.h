#pragma once
// The 8051 disassembler: one text line per instruction, in the assembler
// form the workbench shows everywhere (debug window, list output, wb51).
//
// Line layout: "AAAA   " (address, three blanks), the instruction bytes as
// upper-case hex without separator padded to 12 characters, then the
// mnemonic, which therefore always starts in column 20. Hex constants carry
// the suffix H and a leading 0 when they would otherwise begin with a letter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mcu/Cpu.h"
#include "mcu/OpcodeTable.h"

namespace wb51 {

struct TDisasmLine {
  std::string Text;
  uint16_t Next;  // address of the following instruction (modulo 65536)
};

// Disassembles the instruction at `address` of cpu.Code.
TDisasmLine Disassemble(const TCPU& cpu, uint16_t address);

// The same without allocation: `code` is a whole 64 KB program memory
// (addresses wrap within it); writes the NUL-terminated line into `out`
// (DisasmBufferSize bytes are always enough) and returns the next address.
constexpr size_t DisasmBufferSize = 64;
uint16_t DisassembleInto(const uint8_t* code, uint16_t address, char (&out)[DisasmBufferSize]);

// Only the mnemonic and operands (the text from column 20 on), e.g.
// "MOV   A, #0FFH". Useful for views that lay out their own columns.
std::string DisassembleMnemonic(const TCPU& cpu, uint16_t address);

}  // namespace wb51
