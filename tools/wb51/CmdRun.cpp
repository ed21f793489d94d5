// wb51 run: loads a program into a freshly reset image, runs it on the
// whole-machine simulator (or, with --no-peripherals, on the
// instruction-only simulator) and prints the final machine state.
#include <bitset>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "Args.h"
#include "Command.h"
#include "ImageLoad.h"
#include "RunOutputs.h"
#include "common/FileBytes.h"
#include "mcu/MachineSim.h"
#include "mcu/Simulator.h"

namespace wb51::cli {

namespace {

// Step limit passed to either simulator when --steps is absent.
constexpr uint64_t DefaultSteps = 1000000;

// Appends one dump row: label, the address text, then 16 bytes as two-digit hex. The caller must
// supply 16 readable bytes.
void AppendRow(std::string& out, const char* label, const char* address, const uint8_t* bytes) {
  char text[8];
  out += label;
  out += ' ';
  out += address;
  for (int k = 0; k < 16; ++k) {
    std::snprintf(text, sizeof text, " %.2X", bytes[k]);
    out += text;
  }
  out += '\n';
}

// Builds the report in a fixed order: core registers, R0-R7 of the bank PSW selects, all of IRAM,
// SFR space 80H-FFH, optional XDATA rows, CYCLES when known, and STEPS last.
std::string FormatState(const TCPU& cpu, std::optional<std::pair<uint16_t, uint16_t>> xdata, uint64_t steps,
                        std::optional<uint64_t> cycles) {
  std::string out;
  char text[64];
  std::snprintf(text, sizeof text, "PC %.4X\nA %.2X\nB %.2X\nPSW %.2X\nSP %.2X\nDPTR %.4X\nR", cpu.PC,
                cpu.Sfr(sfr::ACC), cpu.Sfr(sfr::B), cpu.Sfr(sfr::PSW), cpu.Sfr(sfr::SP), cpu.GetDPTR());
  out += text;
  // PSW bits 3 and 4 select the bank, and masking with 18H gives its IRAM base directly. For
  // example, PSW 10H gives bank 2, so R0-R7 are read from 10H-17H.
  const unsigned bank = cpu.Sfr(sfr::PSW) & 0x18u;
  for (unsigned n = 0; n < 8; ++n) {
    std::snprintf(text, sizeof text, " %.2X", cpu.IRam[bank + n]);
    out += text;
  }
  out += '\n';
  for (unsigned row = 0; row < 256; row += 16) {
    std::snprintf(text, sizeof text, "%.2X", row);
    AppendRow(out, "IRAM", text, cpu.IRam + row);
  }
  // cpu.SFR index 0 is address 80H, so the label adds 80H: index 10H is labelled 90.
  for (unsigned row = 0; row < 128; row += 16) {
    std::snprintf(text, sizeof text, "%.2X", 0x80 + row);
    AppendRow(out, "SFR", text, cpu.SFR + row);
  }
  // A range of 0123:0135 prints rows 0120 and 0130. The 32-bit row counter lets a range ending at
  // FFFFH stop after row FFF0 instead of wrapping.
  if (xdata) {
    // Whole 16-byte rows covering the requested range.
    for (uint32_t row = xdata->first & 0xFFF0u; row <= xdata->second; row += 16) {
      std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(row));
      AppendRow(out, "XDATA", text, cpu.XData + row);
    }
  }
  // Only the whole-machine path sets cycles, so the instruction-only report has no CYCLES line.
  if (cycles) out += "CYCLES " + std::to_string(*cycles) + "\n";
  out += "STEPS " + std::to_string(steps) + "\n";
  return out;
}

int RunRun(const std::vector<std::string>& argv) {
  TArgs args;
  std::string error;
  if (!args.Parse(argv,
                  {"at", "pc", "steps", "until", "xdata", "uart-in", "uart-out", "watch", "save-code", "save-xdata"},
                  error, {"peripherals", "no-peripherals"}))
    return ReportError("run", error);
  // Flags are only present or absent, so giving both is refused instead of letting one win.
  if (args.Flag("peripherals") && args.Flag("no-peripherals"))
    return ReportError("run", "--peripherals and --no-peripherals exclude each other");
  // The whole-machine simulator is the default.
  const bool machine = !args.Flag("no-peripherals");
  const std::optional<std::string> uartIn = args.Option("uart-in"), uartOut = args.Option("uart-out");
  // The UART options are refused here because only the whole-machine path feeds or collects UART
  // data.
  if (!machine && (uartIn || uartOut)) return ReportError("run", "--uart-in and --uart-out need the peripherals");
  if (args.Positional().size() != 1) return ReportError("run", "expected exactly one FILE argument");

  std::optional<uint16_t> at, pc, until;
  std::optional<uint64_t> steps;
  std::optional<std::pair<uint16_t, uint16_t>> xdata;
  if (!args.Address("at", at, error) || !args.Address("pc", pc, error) || !args.Address("until", until, error) ||
      !args.Count("steps", steps, error) || !args.AddressRange("xdata", xdata, error))
    return ReportError("run", error);
  std::vector<TSaveRequest> saves;
  const std::pair<const char*, TMemoryArea> saveOptions[] = {{"save-code", TMemoryArea::Code},
                                                             {"save-xdata", TMemoryArea::XData}};
  // Every --save-code and --save-xdata occurrence becomes its own request, and all are parsed
  // before loading, so a bad value stops the command before anything runs.
  for (const auto& [option, area] : saveOptions) {
    for (const std::string& text : args.OptionValues(option)) {
      if (!ParseSaveRequest(option, text, area, saves.emplace_back(), error)) return ReportError("run", error);
    }
  }

  // A fresh image is the reset state: PC 0, all memories and SFRs 0; SP 07H.
  auto cpu = std::make_unique<TCPU>();
  // The instruction-only path starts from this reset SP; the machine path sets it again in
  // sim.Reset().
  cpu->Sfr(sfr::SP) = 0x07;
  TLoadedRange range;
  if (!LoadImageForCli(args.Positional()[0], at, *cpu, range, error)) return ReportError("run", error);
  // Without --pc, execution starts at the first loaded address, e.g. 0100H for a binary loaded
  // with --at 0100.
  cpu->PC = pc.value_or(range.Start);

  std::optional<std::string> input;
  if (uartIn && !(input = ReadWholeFile(*uartIn))) return ReportError("run", "cannot read '" + *uartIn + "'");

  uint64_t executed = 0;
  std::optional<uint64_t> cycles;
  if (machine) {
    // Power-on state of the chip: ports FFH, SP 07H, the other SFRs 0.
    TMachineSim sim(*cpu);
    sim.Reset();
    if (input)
      for (unsigned char c : *input) sim.QueueUartInput(static_cast<uint16_t>(0x100 | c));  // stop bit 1
    // One bit per code address, kept on the heap. Only the --until address is marked, and without
    // --until no set is passed.
    auto stops = std::make_unique<std::bitset<65536>>();
    if (until) stops->set(*until);
    executed = sim.Run(steps.value_or(DefaultSteps), until ? stops.get() : nullptr);
    cycles = sim.Cycles();
    if (uartOut) {
      std::string sent;
      // Only the low byte of each frame is written.
      for (const TUartFrame& f : sim.TakeUartOutput()) sent += static_cast<char>(f.Value & 0xFF);
      std::ofstream out(PathFromUtf8(*uartOut), std::ios::binary | std::ios::trunc);
      if (!out || !out.write(sent.data(), static_cast<std::streamsize>(sent.size())) || !out.flush())
        return ReportError("run", "cannot write '" + *uartOut + "'", ExitFailed);
    }
  } else {
    // -1 is passed when --until is absent.
    executed = SimulateInstructions(*cpu, steps.value_or(DefaultSteps), until ? static_cast<int32_t>(*until) : -1);
  }

  // The state is printed before saving and watching, so a later failure still leaves it on
  // standard output, with exit code 1.
  const std::string state = FormatState(*cpu, xdata, executed, cycles);
  std::fwrite(state.data(), 1, state.size(), stdout);
  for (const TSaveRequest& save : saves)
    if (!SaveRequested(*cpu, save, error)) return ReportError("run", error, ExitFailed);
  if (const std::vector<std::string> names = args.OptionValues("watch"); !names.empty()) {
    std::vector<std::string> lines;
    // Values come from the image that ran; WatchLines loads the debug information separately.
    if (!WatchLines(args.Positional()[0], at, *cpu, names, lines, error)) return ReportError("run", error, ExitFailed);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  }
  return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

const TCommandRegistrar Registrar({"run",
                                   "run FILE [--at ADDR] [--pc ADDR] [--steps N] [--until ADDR] [--xdata FROM:TO] "
                                   "[--peripherals | --no-peripherals] [--uart-in FILE] [--uart-out FILE] "
                                   "[--watch NAME]... [--save-code FROM:TO:FILE] [--save-xdata FROM:TO:FILE]",
                                   RunRun});

}  // namespace

}  // namespace wb51::cli
