/*
 * Keeps the predefined special-register and bit names in a constant array and finds them through a
 * hash map from name to array entry, built on the first call. A register and a bit can share a
 * number, such as TCON and IT0 at 0x88, and Space tells them apart. The lookup is exact, so
 * callers pass names in upper case.
 */
#include "a51/Predefined.h"

#include <unordered_map>

namespace wb51::a51 {

namespace {

using omf51::SpaceBit;
using omf51::SpaceData;

// Each bit's address counts up from its register's address: TCON is at 0x88, so IT0 is 0x88 and
// TF1 is 0x8F. Bits with no entry, such as 0xD1 in PSW or 0xAE in IE, have no name here. "P" (a
// PSW bit) and "B" (a register) are separate entries from P0..P3.
const TPredefined Names[] = {
    // registers
    {"P0", SpaceData, 0x80},
    {"SP", SpaceData, 0x81},
    {"DPL", SpaceData, 0x82},
    {"DPH", SpaceData, 0x83},
    {"PCON", SpaceData, 0x87},
    {"TCON", SpaceData, 0x88},
    {"TMOD", SpaceData, 0x89},
    {"TL0", SpaceData, 0x8A},
    {"TL1", SpaceData, 0x8B},
    {"TH0", SpaceData, 0x8C},
    {"TH1", SpaceData, 0x8D},
    {"P1", SpaceData, 0x90},
    {"SCON", SpaceData, 0x98},
    {"SBUF", SpaceData, 0x99},
    {"P2", SpaceData, 0xA0},
    {"IE", SpaceData, 0xA8},
    {"P3", SpaceData, 0xB0},
    {"IP", SpaceData, 0xB8},
    {"T2CON", SpaceData, 0xC8},
    {"RCAP2L", SpaceData, 0xCA},
    {"RCAP2H", SpaceData, 0xCB},
    {"TL2", SpaceData, 0xCC},
    {"TH2", SpaceData, 0xCD},
    {"PSW", SpaceData, 0xD0},
    {"ACC", SpaceData, 0xE0},
    {"B", SpaceData, 0xF0},
    // TCON
    {"IT0", SpaceBit, 0x88},
    {"IE0", SpaceBit, 0x89},
    {"IT1", SpaceBit, 0x8A},
    {"IE1", SpaceBit, 0x8B},
    {"TR0", SpaceBit, 0x8C},
    {"TF0", SpaceBit, 0x8D},
    {"TR1", SpaceBit, 0x8E},
    {"TF1", SpaceBit, 0x8F},
    // SCON
    {"RI", SpaceBit, 0x98},
    {"TI", SpaceBit, 0x99},
    {"RB8", SpaceBit, 0x9A},
    {"TB8", SpaceBit, 0x9B},
    {"REN", SpaceBit, 0x9C},
    {"SM2", SpaceBit, 0x9D},
    {"SM1", SpaceBit, 0x9E},
    {"SM0", SpaceBit, 0x9F},
    // IE
    {"EX0", SpaceBit, 0xA8},
    {"ET0", SpaceBit, 0xA9},
    {"EX1", SpaceBit, 0xAA},
    {"ET1", SpaceBit, 0xAB},
    {"ES", SpaceBit, 0xAC},
    {"ET2", SpaceBit, 0xAD},
    {"EA", SpaceBit, 0xAF},
    // IP
    {"PX0", SpaceBit, 0xB8},
    {"PT0", SpaceBit, 0xB9},
    {"PX1", SpaceBit, 0xBA},
    {"PT1", SpaceBit, 0xBB},
    {"PS", SpaceBit, 0xBC},
    {"PT2", SpaceBit, 0xBD},
    // P3
    {"RXD", SpaceBit, 0xB0},
    {"TXD", SpaceBit, 0xB1},
    {"INT0", SpaceBit, 0xB2},
    {"INT1", SpaceBit, 0xB3},
    {"T0", SpaceBit, 0xB4},
    {"T1", SpaceBit, 0xB5},
    {"WR", SpaceBit, 0xB6},
    {"RD", SpaceBit, 0xB7},
    // P1 (8052 timer 2 pins)
    {"T2", SpaceBit, 0x90},
    {"T2EX", SpaceBit, 0x91},
    // T2CON
    {"CP_RL2", SpaceBit, 0xC8},
    {"C_T2", SpaceBit, 0xC9},
    {"TR2", SpaceBit, 0xCA},
    {"EXEN2", SpaceBit, 0xCB},
    {"TCLK", SpaceBit, 0xCC},
    {"RCLK", SpaceBit, 0xCD},
    {"EXF2", SpaceBit, 0xCE},
    {"TF2", SpaceBit, 0xCF},
    // PSW
    {"P", SpaceBit, 0xD0},
    {"OV", SpaceBit, 0xD2},
    {"RS0", SpaceBit, 0xD3},
    {"RS1", SpaceBit, 0xD4},
    {"F0", SpaceBit, 0xD5},
    {"AC", SpaceBit, 0xD6},
    {"CY", SpaceBit, 0xD7},
};

}  // namespace

const TPredefined* FindPredefined(const std::string& upper) {
  static const std::unordered_map<std::string, const TPredefined*> index = [] {
    std::unordered_map<std::string, const TPredefined*> m;
    // The map holds pointers into the static array, which lives for the whole program. If a name
    // appeared twice, the later row would replace the earlier one.
    for (const TPredefined& p : Names) m[p.Name] = &p;
    return m;
  }();
  auto it = index.find(upper);
  // Returns nullptr for any name not in the array, including lower-case spellings and AR0..AR7.
  return it == index.end() ? nullptr : it->second;
}

}  // namespace wb51::a51
