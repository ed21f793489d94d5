#pragma once
// The text of a watched variable, as the variable window shows it and
// "wb51 run --watch" prints it: the name resolved in the scope of the
// program counter, its memory space, its type and its value read from the
// target, e.g. "count: data, Int::-2, FFFEH" or "xx: not definition".
//
// Byte order: a multi-byte value is read most significant byte first,
// except a 16-bit value of space "data" at 80H or above (a register pair in
// the SFR area, such as DPL/DPH) and every value of a module whose
// LittleEndianData is set (C modules compiled through SDCC), which are read
// least significant byte first. Bytes past the end of their memory space
// count as 0.
#include <cstdint>
#include <string>

#include "mcu/Cpu.h"
#include "objcode/Omf.h"

namespace wb51 {

// The module whose scopes hold this symbol record (found by identity), or
// null for the program's global symbols and records of no module.
const TDefModuleInfo* SymbolModule(const TOmf& omf, const TDefSymbolInfo* symbol);

// The value text of a symbol: reads the bytes from the target first
// (through reader, when given and open), then formats them from the image,
// by type ("-2, FFFEH", "1.000000, 3F800000H", "void *"...). Empty for a
// space of 6 and above and for the type None.
std::string SymbolValueText(const TDefSymbolInfo& symbol, bool littleEndian, TCPU& cpu, ITargetReader* reader);

// Space, type and value: "data, Int::-2, FFFEH", "code, Label:0100H",
// "bit, Bit::1". showAddress adds ", Addr(%.4X)" after the space (the
// load-information command's debugging form).
std::string SymbolDescription(const TDefSymbolInfo& symbol, bool littleEndian, TCPU& cpu, ITargetReader* reader,
                              bool showAddress = false);

// "name: description", the name resolved at pc; "name: not definition"
// when no scope declares it. The name is matched as typed and, failing
// that, in its GBK form (object files keep GBK names).
std::string WatchLine(const TOmf& omf, TCPU& cpu, ITargetReader* reader, const std::string& name, uint16_t pc,
                      bool showAddress = false);

}  // namespace wb51
