// Offline run loop speed: the same program run by a bare simulator loop and
// by TPort::RunTarget with the port closed (breakpoint tests and periodic
// message pumping), plus the longest gap between two pumps, which bounds
// how late Stop takes effect.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/Host.h"
#include "link/Port.h"
#include "link/SerialDevice.h"
#include "mcu/Simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

class TClosedDevice : public wb51::ISerialDevice {
 public:
  bool Open(const std::string&) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  void Purge() override {}
  bool Write(const uint8_t*, size_t) override { return false; }
  int Read(uint8_t*, size_t) override { return -1; }
  int BytesWaiting() override { return -1; }
};

class TTimingHost : public wb51::TConsoleHost {
 public:
  long Pumps = 0;
  double MaxGapMs = 0;
  Clock::time_point Last = Clock::now();
  void ProcessMessages() override {
    const auto now = Clock::now();
    MaxGapMs = std::max(MaxGapMs, std::chrono::duration<double, std::milli>(now - Last).count());
    Last = now;
    ++Pumps;
  }
};

// Three nested DJNZ loops around INC A, then SJMP $ at 000DH.
void LoadProgram(wb51::TCPU& cpu, uint8_t outer) {
  const uint8_t code[] = {0x7F, 0x00, 0x7E, 0x00, 0x7D, outer, 0x04, 0xDE, 0xFD, 0xDF, 0xFB, 0xDD, 0xF9, 0x80, 0xFE};
  std::copy(std::begin(code), std::end(code), cpu.Code);
  cpu.PC = 0;
}

}  // namespace

int main() {
  constexpr uint8_t Outer = 60;
  constexpr uint16_t End = 0x000D;
  wb51::TCPU cpu;

  LoadProgram(cpu, Outer);
  long count = 0;
  auto t0 = Clock::now();
  while (cpu.PC != End) {
    wb51::SimulateInstruction(cpu);
    ++count;
  }
  const double bare = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("bare simulator loop: %ld instructions in %.3f s, %.1f M instr/s\n", count, bare, count / bare / 1e6);

  TTimingHost host;
  TClosedDevice device;
  wb51::TEmulatorSettings settings;
  wb51::TPort port(cpu, host, device, settings);
  for (int extra : {0, 200}) {
    LoadProgram(cpu, Outer);
    wb51::TLongIntList list;
    list.Add(End);
    for (int i = 0; i < extra; ++i) list.Add(0x1000 + 3 * i);
    port.SetBreakpoints(&list);
    host.Pumps = 0;
    host.MaxGapMs = 0;
    host.Last = Clock::now();
    t0 = Clock::now();
    port.RunTarget();
    const double run = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "RunTarget, %3d breakpoints: %.3f s, %.1f M instr/s (%.0f%% of bare), %ld pumps, longest gap %.1f ms, "
        "stopped at %04X\n",
        list.Count(), run, count / run / 1e6, 100 * bare / run, host.Pumps, host.MaxGapMs, cpu.PC);
  }
  return 0;
}
