#pragma once
// The emulation-mode and port settings that reach the emulator link. The
// settings store persists them (one byte each, in this order) and the two
// emulator dialogs edit them.
#include <cstdint>

namespace wb51 {

struct TEmulatorSettings {
  // 0 "8031/8032", 1 "80C552", 2 "1051/2051", 3 "8751/89C51", 4 "8752/89C52", 5 "80C320"
  uint8_t CpuType = 0;
  uint8_t Rom = 1;         // 0 user ROM, 1 system ROM
  uint8_t Ram = 1;         // 0 user RAM, 1 system RAM
  uint8_t P36 = 0;         // 1: P3.6 used as I/O instead of WR
  uint8_t P37 = 0;         // 1: P3.7 used as I/O instead of RD
  uint8_t PortChoice = 0;  // 0..3 COM1..COM4, 4..5 the two parallel-port entries

  // CPU types 0 and 1 use resume variant A and initialisation set A.
  bool UsesSetA() const { return CpuType <= 1; }
  bool operator==(const TEmulatorSettings&) const = default;
};

}  // namespace wb51
