/*
 * Formats the port panel's texts from each port's Latch, Input and Pins bytes and computes the
 * outside levels a pin click produces. Port and bit arguments are masked to 0..3 and 0..7, so
 * out-of-range numbers wrap around rather than index past the arrays.
 */
#include "views/PortsModel.h"

#include <cstdio>

namespace wb51 {

namespace {

// Second functions of the pins: port 3 of every 8051, T2 and T2EX of the 8052.
const char* SecondFunction(int port, int bit) {
  static const char* const P3[8] = {"RXD", "TXD", "INT0", "INT1", "T0", "T1", "WR", "RD"};
  // Port 3 has a name for all eight bits; port 1 has names only for bits 0 and 1; every other pin
  // gets nullptr and PinName adds no suffix.
  if (port == 3) return P3[bit & 7];
  if (port == 1 && bit == 0) return "T2";
  if (port == 1 && bit == 1) return "T2EX";
  return nullptr;
}

}  // namespace

std::string TPortsModel::PinName(int port, int bit) {
  char text[16];
  std::snprintf(text, sizeof text, "P%d.%d", port & 3, bit & 7);
  std::string name = text;
  if (const char* f = SecondFunction(port & 3, bit & 7)) name += std::string("/") + f;
  return name;
}

std::string TPortsModel::PinText(int port, int bit) const {
  const bool level = Ports[port & 3].Pins & (1u << (bit & 7));
  std::string text = level ? "1" : "0";
  if (HeldLow(port, bit)) text += "↓";
  return text;
}

std::string TPortsModel::PinDescription(int port, int bit) const {
  std::string text = PinName(port, bit) + (Ports[port & 3].Pins & (1u << (bit & 7)) ? " 高电平" : " 低电平");
  if (HeldLow(port, bit)) text += "，外部拉低";
  return text;
}

std::string TPortsModel::PortText(int port) const {
  char text[64];
  const TPort& p = Ports[port & 3];
  std::snprintf(text, sizeof text, "P%d  锁存 %.2XH  引脚 %.2XH", port & 3, p.Latch, p.Pins);
  return text;
}

uint8_t TPortsModel::InputWith(int port, int bit, bool low) const {
  const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
  const uint8_t input = Ports[port & 3].Input;
  // Example: Input FFH, bit 2, low gives FBH; releasing bit 2 from FBH gives FFH again; the other
  // bits keep their levels.
  return low ? static_cast<uint8_t>(input & ~mask) : static_cast<uint8_t>(input | mask);
}

}  // namespace wb51
