// wb51 list: the listing file of a range of program memory, as the
// workbench's "输出列表文件" writes it: one instruction per line with the
// chosen columns (address, code bytes, mnemonic).
#include <cstdio>
#include <memory>

#include "Args.h"
#include "Command.h"
#include "ImageLoad.h"
#include "mcu/ListingFile.h"

namespace wb51::cli {

namespace {

int RunList(const std::vector<std::string>& argv) {
  // "-o FILE" is the short form of "--output FILE".
  std::vector<std::string> words;
  for (const std::string& word : argv) words.push_back(word == "-o" ? "--output" : word);
  TArgs args;
  std::string error;
  if (!args.Parse(words, {"at", "from", "to", "output"}, error, {"no-address", "no-code", "no-asm"}))
    return ReportError("list", error);
  if (args.Positional().size() != 1) return ReportError("list", "expected exactly one FILE argument");
  std::optional<uint16_t> at, from, to;
  if (!args.Address("at", at, error) || !args.Address("from", from, error) || !args.Address("to", to, error))
    return ReportError("list", error);

  auto cpu = std::make_unique<TCPU>();
  TLoadedRange range;
  if (!LoadImageForCli(args.Positional()[0], at, *cpu, range, error)) return ReportError("list", error, ExitFailed);
  // The range proposed is the loaded code; nothing loaded proposes FFFFH to
  // 0000H, which lists nothing.
  const uint16_t first = from.value_or(range.Length ? range.Start : 0xFFFF);
  const uint16_t last = to.value_or(range.Length ? range.Last() : 0x0000);
  TListColumns columns;
  columns.Address = !args.Flag("no-address");
  columns.Code = !args.Flag("no-code");
  columns.Mnemonic = !args.Flag("no-asm");
  const std::vector<std::string> lines = ListingLines(cpu->Code, first, last, columns);

  if (const std::optional<std::string> output = args.Option("output")) {
    if (!WriteListingFile(*output, lines, &error))
      return ReportError("list", "cannot write '" + *output + "': " + error, ExitFailed);
    return ExitOk;
  }
  for (const std::string& line : lines) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

const TCommandRegistrar Registrar(
    {"list", "list FILE [--at ADDR] [--from ADDR] [--to ADDR] [--no-address] [--no-code] [--no-asm] [-o OUT]",
     RunList});

}  // namespace

}  // namespace wb51::cli
