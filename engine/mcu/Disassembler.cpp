#include "mcu/Disassembler.h"

#include <cstdio>
#include <cstring>

namespace wb51 {

// clang-format off
const uint8_t InstructionLength[256] = {
//  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    1, 2, 3, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x
    3, 2, 3, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 1x
    3, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 2x
    3, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 3x
    2, 2, 2, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 4x
    2, 2, 2, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 5x
    2, 2, 2, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 6x
    2, 2, 2, 1, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 7x
    2, 2, 2, 1, 1, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 8x
    3, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 9x
    2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // Ax
    2, 2, 2, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // Bx
    2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // Cx
    2, 2, 2, 1, 1, 3, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,  // Dx
    1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // Ex
    1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // Fx
};
// clang-format on

namespace {

// Format tables indexed by the opcode's high nibble; the low nibble picks
// the table. Mnemonics are left-justified in a 6-character field.
const char* const FormatsRn[16] = {
    "INC   R%d",      "DEC   R%d",         "ADD   A, R%d",   "ADDC  A, R%d",
    "ORL   A, R%d",   "ANL   A, R%d",      "XRL   A, R%d",   "MOV   R%d, #%.2XH",
    "MOV   %.2XH, R%d", "SUBB  A, R%d",    "MOV   R%d, %.2XH", "CJNE  R%d, #%.2XH, %.4XH",
    "XCH   A, R%d",   "DJNZ  R%d, %.4XH",  "MOV   A, R%d",   "MOV   R%d, A",
};
const char* const FormatsAtRi[16] = {
    "INC   @R%d",       "DEC   @R%d",          "ADD   A, @R%d",     "ADDC  A, @R%d",
    "ORL   A, @R%d",    "ANL   A, @R%d",       "XRL   A, @R%d",     "MOV   @R%d, #%.2XH",
    "MOV   %.2XH, @R%d", "SUBB  A, @R%d",      "MOV   @R%d, %.2XH", "CJNE  @R%d, #%.2XH, %.4XH",
    "XCH   A, @R%d",    "XCHD  A, @R%d",       "MOV   A, @R%d",     "MOV   @R%d, A",
};
const char* const Formats0[16] = {
    "NOP",           "JBC   %.2XH, %.4XH", "JB    %.2XH, %.4XH", "JNB   %.2XH, %.4XH",
    "JC    %.4XH",   "JNC   %.4XH",        "JZ    %.4XH",        "JNZ   %.4XH",
    "SJMP  %.4XH",   "MOV   DPTR, #%.2X%.2XH", "ORL   C, /%.2XH", "ANL   C, /%.2XH",
    "PUSH  %.2XH",   "POP   %.2XH",        "MOVX  A, @DPTR",     "MOVX  @DPTR, A",
};
const char* const Formats2[16] = {
    "LJMP  %.2X%.2XH", "LCALL %.2X%.2XH", "RET",            "RETI",
    "ORL   %.2XH, A",  "ANL   %.2XH, A",  "XRL   %.2XH, A", "ORL   C, %.2XH",
    "ANL   C, %.2XH",  "MOV   %.2XH, C",  "MOV   C, %.2XH", "CPL   %.2XH",
    "CLR   %.2XH",     "SETB  %.2XH",     "MOVX  A, @R0",   "MOVX  @R0, A",
};
const char* const Formats3[16] = {
    "RR    A",        "RRC   A",              "RL    A",              "RLC   A",
    "ORL   %.2XH, #%.2XH", "ANL   %.2XH, #%.2XH", "XRL   %.2XH, #%.2XH", "JMP   @A+DPTR",
    "MOVC  A, @A+PC", "MOVC  A, @A+DPTR",     "INC   DPTR",           "CPL   C",
    "CLR   C",        "SETB  C",              "MOVX  A, @R1",         "MOVX  @R1, A",
};
const char* const Formats4[16] = {
    "INC   A",         "DEC   A",         "ADD   A, #%.2XH", "ADDC  A, #%.2XH",
    "ORL   A, #%.2XH", "ANL   A, #%.2XH", "XRL   A, #%.2XH", "MOV   A, #%.2XH",
    "DIV   AB",        "SUBB  A, #%.2XH", "MUL   AB",        "CJNE  A, #%.2XH, %.4XH",
    "SWAP  A",         "DA    A",         "CLR   A",         "CPL   A",
};
const char* const Formats5[16] = {
    "INC   %.2XH",     "DEC   %.2XH",     "ADD   A, %.2XH",  "ADDC  A, %.2XH",
    "ORL   A, %.2XH",  "ANL   A, %.2XH",  "XRL   A, %.2XH",  "MOV   %.2XH, #%.2XH",
    "MOV   %.2XH, %.2XH", "SUBB  A, %.2XH", "ERROR",          "CJNE  A, %.2XH, %.4XH",
    "XCH   A, %.2XH",  "DJNZ  %.2XH, %.4XH", "MOV   A, %.2XH", "MOV   %.2XH, A",
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsHexLetter(char c) { return c >= 'A' && c <= 'F'; }

// Inserts a leading "0" before every hex number of `digits` digits with the
// suffix H that begins with a letter, in text[from..]. `len` is updated.
void InsertLeadingZeros(char* text, size_t& len, size_t from, size_t digits) {
  for (size_t i = from; i + digits < len; ++i) {
    if (!IsHexLetter(text[i]) || (i > 0 && IsHexDigit(text[i - 1]))) continue;
    bool match = text[i + digits] == 'H';
    for (size_t k = 1; match && k < digits; ++k) match = IsHexDigit(text[i + k]);
    if (!match) continue;
    std::memmove(text + i + 1, text + i, len - i + 1);  // includes the NUL
    text[i] = '0';
    ++len;
    i += digits + 1;  // continue behind the number (and its H)
  }
}

// Formats the mnemonic and operands of the instruction at `address` into
// out (NUL-terminated) and returns the instruction length.
size_t FormatMnemonic(const uint8_t* code, uint16_t address, char* out, size_t outSize) {
  const uint8_t b0 = code[address];
  const int b1 = code[static_cast<uint16_t>(address + 1)];
  const int b2 = code[static_cast<uint16_t>(address + 2)];
  const int h = b0 >> 4;
  const int lo = b0 & 0x0F;
  auto rel = [address](int k, int b) {
    return static_cast<int>(static_cast<uint16_t>(address + k + static_cast<int8_t>(b)));
  };

  const char* fmt = nullptr;
  int a[3] = {0, 0, 0};
  if (lo >= 6) {
    // Rn (low nibble 8..F) and @Ri (6, 7) share their operand order; only
    // DJNZ Rn has a relative target (XCHD @Ri in that row ignores it).
    const int r = lo >= 8 ? lo - 8 : lo - 6;
    fmt = lo >= 8 ? FormatsRn[h] : FormatsAtRi[h];
    if (h == 0x7 || h == 0xA) { a[0] = r; a[1] = b1; }
    else if (h == 0x8) { a[0] = b1; a[1] = r; }
    else if (h == 0xB) { a[0] = r; a[1] = b1; a[2] = rel(3, b2); }
    else if (h == 0xD) { a[0] = r; a[1] = rel(2, b1); }
    else a[0] = r;
  } else {
    switch (lo) {
      case 0:
        fmt = Formats0[h];
        if (h >= 1 && h <= 3) { a[0] = b1; a[1] = rel(3, b2); }
        else if (h >= 4 && h <= 8) a[0] = rel(2, b1);
        else if (h == 9) { a[0] = b1; a[1] = b2; }
        else if (h >= 0xA && h <= 0xD) a[0] = b1;
        break;
      case 1: {
        fmt = (b0 & 0x10) ? "ACALL %.4XH" : "AJMP  %.4XH";
        const uint16_t next = static_cast<uint16_t>(address + 2);
        a[0] = (next & 0xF800) | ((b0 & 0xE0) << 3) | b1;
        break;
      }
      case 2:
        fmt = Formats2[h];
        if (h <= 1) { a[0] = b1; a[1] = b2; }
        else if (h != 2 && h != 3 && h != 0xE && h != 0xF) a[0] = b1;
        break;
      case 3:
        fmt = Formats3[h];
        if (h >= 4 && h <= 6) { a[0] = b1; a[1] = b2; }
        break;
      case 4:
        fmt = Formats4[h];
        if ((h >= 2 && h <= 7) || h == 9) a[0] = b1;
        else if (h == 0xB) { a[0] = b1; a[1] = rel(3, b2); }
        break;
      default:  // 5
        fmt = Formats5[h];
        if (h == 7) { a[0] = b1; a[1] = b2; }
        else if (h == 8) { a[0] = b2; a[1] = b1; }
        else if (h == 0xB || h == 0xD) { a[0] = b1; a[1] = rel(3, b2); }
        else if (h != 0xA) a[0] = b1;
        break;
    }
  }

  // Every format consumes at most three int arguments; unused ones are ignored.
  int n = std::snprintf(out, outSize, fmt, a[0], a[1], a[2]);
  size_t len = n < 0 ? 0 : static_cast<size_t>(n);
  if (len >= outSize) len = outSize - 1;
  const char* space = std::strchr(out, ' ');
  if (space) {
    const size_t from = static_cast<size_t>(space - out) + 1;
    InsertLeadingZeros(out, len, from, 2);
    InsertLeadingZeros(out, len, from, 4);
  }
  return InstructionLength[b0];
}

constexpr size_t AddressField = 7;   // "AAAA   "
constexpr size_t BytesField = 12;    // up to 6 hex digits, blank-padded
constexpr size_t MnemonicColumn = AddressField + BytesField;  // 0-based 19, column 20

}  // namespace

uint16_t DisassembleInto(const uint8_t* code, uint16_t address, char (&out)[DisasmBufferSize]) {
  static const char HexDigits[] = "0123456789ABCDEF";
  char* p = out;
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = HexDigits[(address >> shift) & 0xF];
  *p++ = ' ';
  *p++ = ' ';
  *p++ = ' ';
  const size_t length = InstructionLength[code[address]];
  for (size_t k = 0; k < length; ++k) {
    const uint8_t b = code[static_cast<uint16_t>(address + k)];
    *p++ = HexDigits[b >> 4];
    *p++ = HexDigits[b & 0xF];
  }
  while (p < out + MnemonicColumn) *p++ = ' ';
  FormatMnemonic(code, address, p, DisasmBufferSize - MnemonicColumn);
  return static_cast<uint16_t>(address + length);
}

TDisasmLine Disassemble(const TCPU& cpu, uint16_t address) {
  char buffer[DisasmBufferSize];
  uint16_t next = DisassembleInto(cpu.Code, address, buffer);
  return TDisasmLine{std::string(buffer), next};
}

std::string DisassembleMnemonic(const TCPU& cpu, uint16_t address) {
  char buffer[DisasmBufferSize];
  FormatMnemonic(cpu.Code, address, buffer, sizeof buffer);
  return std::string(buffer);
}

}  // namespace wb51
