#pragma once
// The names the assembler knows without a definition: the 8051 and 8052
// special function registers and their bits. (AR0..AR7 depend on USING and
// are resolved by the assembler itself.)
#include <cstdint>
#include <string>

#include "omf51/ObjectModule.h"

namespace wb51::a51 {

struct TPredefined {
  const char* Name;
  omf51::TSpace Space;  // SpaceData for registers, SpaceBit for bits
  uint8_t Value;        // direct address or bit address
};

// The predefined name (upper case), or nullptr.
const TPredefined* FindPredefined(const std::string& upper);

}  // namespace wb51::a51
