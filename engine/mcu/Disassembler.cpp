#include "mcu/Disassembler.h"

#include "mcu/OpcodeTable.h"

namespace wb51 {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr size_t AddressField = 7;                            // "AAAA   "
constexpr size_t BytesField = 12;                             // up to 6 hex digits, blank-padded
constexpr size_t MnemonicColumn = AddressField + BytesField;  // 0-based 19, column 20

// Appends to a fixed buffer, never past its end (the last byte stays for
// the terminating NUL).
class TLineWriter {
 public:
  TLineWriter(char* out, size_t size) : Out(out), End(out + size - 1), At(out) {}
  void Put(char c) {
    if (At < End) *At++ = c;
  }
  void Text(const char* text) {
    while (*text) Put(*text++);
  }
  // A hexadecimal number of `digits` digits with the suffix H, led by a 0
  // when it would begin with a letter.
  void Hex(unsigned value, int digits) {
    if (((value >> (4 * (digits - 1))) & 0xF) >= 10) Put('0');
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) Put(HexDigits[(value >> shift) & 0xF]);
    Put('H');
  }
  void Finish() { *At = '\0'; }

 private:
  char* Out;
  char* End;
  char* At;
};

// Writes the mnemonic and operands of the instruction at `address` into
// out (NUL-terminated).
void FormatMnemonic(const uint8_t* code, uint16_t address, char* out, size_t outSize) {
  const TOpcodeInfo& info = Opcodes[code[address]];
  const uint8_t b1 = code[static_cast<uint16_t>(address + 1)];
  const uint8_t b2 = code[static_cast<uint16_t>(address + 2)];
  const uint16_t next = static_cast<uint16_t>(address + info.Length);
  TLineWriter line(out, outSize);
  for (const char* t = info.Text; *t; ++t) {
    if (*t != '%') {
      line.Put(*t);
      continue;
    }
    switch (*++t) {
      case '1':
        line.Hex(b1, 2);
        break;
      case '2':
        line.Hex(b2, 2);
        break;
      case 'j': {
        const uint8_t displacement = info.Length == 3 ? b2 : b1;
        line.Hex(static_cast<uint16_t>(next + static_cast<int8_t>(displacement)), 4);
        break;
      }
      case 'a':
        line.Hex(static_cast<unsigned>((next & 0xF800) | ((code[address] & 0xE0) << 3) | b1), 4);
        break;
      case 'L':
        line.Hex(static_cast<unsigned>(b1 << 8 | b2), 4);
        break;
      default:  // the table holds no other field
        line.Put('%');
        if (*t) line.Put(*t);
        break;
    }
    if (!*t) break;
  }
  line.Finish();
}

}  // namespace

uint16_t DisassembleInto(const uint8_t* code, uint16_t address, char (&out)[DisasmBufferSize]) {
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
