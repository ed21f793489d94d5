#pragma once
// The initialisation data sent to the emulator on a full reset: for each of
// the two sets a first configuration block, a monitor program and the third
// configuration block(s). The bytes come from resources/initdata/ and are
// compiled into the program (a lab replaces those files with the data that
// came with its emulator and rebuilds).
#include <cstdint>
#include <span>

namespace wb51 {

struct TInitDataSet {
  std::span<const uint8_t> FirstBlock;   // 1853 bytes
  std::span<const uint8_t> Monitor;      // 8051 program, 1977 (set A) or 1786 (set B) bytes
  std::span<const uint8_t> ThirdBlocks;  // set A: four 1853-byte variants back to back; set B: one block

  // The third block to send: variant index 2*RAM + ROM for set A; set B has one.
  std::span<const uint8_t> ThirdBlock(int variant) const;
};

// Set A serves CPU types 0 and 1, set B types 2 to 5.
const TInitDataSet& InitDataSetA();
const TInitDataSet& InitDataSetB();

}  // namespace wb51
