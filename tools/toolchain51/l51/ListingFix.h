#pragma once
// After locating, the listing of an assembler module whose code lies in
// relocatable segments still shows segment offsets. The workbench takes
// code addresses of assembler lines from the listing's address column, so
// the linker writes the located addresses there: for every main-file line
// (a line-number field at columns 20-24, no "=" at column 17) that the
// object's line records place, columns 1-4 get the located address, and
// the continuation lines of its object bytes move with it.
#include <cstdint>
#include <map>
#include <string>

namespace wb51::l51 {

// The listing text with the addresses of the given lines (1-based main-file
// line -> address) written in; lines without an address stay as they are.
std::string FixListingAddresses(const std::string& listing, const std::map<int, uint16_t>& addresses);

}  // namespace wb51::l51
