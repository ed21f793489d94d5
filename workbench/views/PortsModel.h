#pragma once
// What the port panel shows of ports P0 to P3 and what clicking a pin does:
// each pin's latch, outside level and resulting level (latch AND outside),
// the names of the pins' second functions, and the new outside levels when
// the user drives a pin low or releases it. Qt-free.
#include <array>
#include <cstdint>
#include <string>

namespace wb51 {

class TPortsModel {
 public:
  // The state of one refresh: latches from the SFRs, levels driven from
  // outside (1 = released), the pins.
  struct TPort {
    uint8_t Latch = 0xFF;
    uint8_t Input = 0xFF;
    uint8_t Pins = 0xFF;
  };
  std::array<TPort, 4> Ports;

  // "P3.2" and, where the pin has one, its second function: "P3.2/INT0".
  static std::string PinName(int port, int bit);
  // What the pin's cell says: "1" or "0", with "↓" when held low from outside.
  std::string PinText(int port, int bit) const;
  // The accessible description of a pin: name, level, who holds it low.
  std::string PinDescription(int port, int bit) const;
  // A port's row caption: "P1  锁存 FEH  引脚 FEH".
  std::string PortText(int port) const;

  bool HeldLow(int port, int bit) const { return !(Ports[port & 3].Input & (1u << (bit & 7))); }
  // The outside levels of the port after driving the pin low (a key held
  // down) or releasing it.
  uint8_t InputWith(int port, int bit, bool low) const;
};

}  // namespace wb51
