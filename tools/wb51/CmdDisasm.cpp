// wb51 disasm: prints the disassembly of a program file, one line per
// instruction, in the workbench's own format.
#include <cstdio>
#include <memory>

#include "Args.h"
#include "Command.h"
#include "ImageLoad.h"
#include "mcu/Disassembler.h"

namespace wb51::cli {

namespace {

int RunDisasm(const std::vector<std::string>& argv) {
  TArgs args;
  std::string error;
  if (!args.Parse(argv, {"at", "from", "to"}, error)) return ReportError("disasm", error);
  if (args.Positional().size() != 1) return ReportError("disasm", "expected exactly one FILE argument");

  std::optional<uint16_t> at, from, to;
  if (!args.Address("at", at, error) || !args.Address("from", from, error) || !args.Address("to", to, error))
    return ReportError("disasm", error);

  auto cpu = std::make_unique<TCPU>();
  TLoadedRange range;
  if (!LoadImageForCli(args.Positional()[0], at, *cpu, range, error)) return ReportError("disasm", error);
  // An empty file and no explicit range: nothing to list.
  if (range.Length == 0 && !from && !to) return ExitOk;

  const uint32_t first = from.value_or(range.Start);
  const uint32_t last = to.value_or(range.Last());
  if (first > last) return ReportError("disasm", "--from is above the end of the range");

  char line[DisasmBufferSize];
  // 32-bit position so that a listing up to FFFFH ends instead of wrapping.
  for (uint32_t address = first; address <= last;) {
    const uint16_t here = static_cast<uint16_t>(address);
    DisassembleInto(cpu->Code, here, line);
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    address += InstructionLength[cpu->Code[here]];
  }
  return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

const TCommandRegistrar Registrar({"disasm", "disasm FILE [--at ADDR] [--from ADDR] [--to ADDR]", RunDisasm});

}  // namespace

}  // namespace wb51::cli
