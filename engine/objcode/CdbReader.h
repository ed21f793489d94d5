#pragma once
// SDCC's debug information files: the ".cdb" its linker writes beside a
// program and the ".adb" its compiler writes beside each module. Both are
// text, one record per line:
//   M:main                                         a module
//   F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0         a function
//   S:G$counter$0_0$0({1}SC:U),E,0,0               a symbol
//   S:Lutil.add_scaled$r$1_0$2({2}SI:S),R,0,0,[r6,r7]
//   L:G$counter$0_0$0:8                             a symbol's address
//   L:C$main.c$12$3_0$5:6C                          a line's address
// Scope letters: G global, F file (static), L local to a function. Address
// spaces: C/D code, E internal RAM, F external RAM, G indirect internal
// RAM, H bit variables, I SFR, J SFR bits, P paged external RAM, R
// registers, A/B external/internal stack, Z none.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb51::cdb {

struct TSymbol {
  char Scope = 'G';      // 'G', 'F' or 'L'
  std::string File;      // F and L: the module (file) name
  std::string Function;  // L: the function
  std::string Name;      // the C name
  int Level = 0;
  int Block = 0;
  std::string TypeChain;  // "{2}SI:S"
  char Space = 'Z';
  bool OnStack = false;
  int StackOffset = 0;
  std::vector<int> Registers;  // R: r0..r7 numbers, least significant byte first
  std::string Key;             // "G$counter$0_0$0": the name of its L: record and asm marker
  // Function records only.
  bool IsFunction = false;
  bool IsInterrupt = false;
  int InterruptNumber = 0;
  int RegisterBank = 0;
};

struct TModule {
  std::string Name;
  std::vector<TSymbol> Functions;  // F: records
  std::vector<TSymbol> Symbols;    // S: records, in file order
};

struct TLineAddress {
  std::string File;  // C source file name as SDCC wrote it ("main.c")
  int Line = 0;
  uint32_t Address = 0;
};

struct TFile {
  std::vector<TModule> Modules;
  std::map<std::string, uint32_t> Addresses;               // L: records of symbols and functions (key -> address)
  std::vector<TLineAddress> Lines;                         // L:C$ records
  const TModule* FindModule(std::string_view name) const;  // ignoring ASCII case
};

// Parses the text; lines that are not understood are skipped.
TFile Parse(std::string_view text);

// Splits a symbol's key ("G$x$0_0$0", "Futil$scale$0_0$0",
// "Lutil.add_scaled$k$1_0$1") into scope, file, function, name, level and
// block; false for a key of another form.
bool ParseKey(std::string_view key, TSymbol& symbol);

// The workbench's data type code (0 Label ... 11 Void*, 12 for structures
// and unions) of a type chain.
uint8_t TypeCode(std::string_view typeChain);
// The memory space code (0 code, 1 xdata, 2 data, 3 idata, 4 bit) of an
// SDCC address space letter; nullopt for spaces without a fixed address
// (stacks, none).
std::optional<uint8_t> Region(char space);

// The data address of a variable kept in registers: R<n> of the bank,
// when its registers are consecutive, least significant byte first.
std::optional<uint16_t> RegisterAddress(const TSymbol& symbol, int bank);

}  // namespace wb51::cdb
