#pragma once
// What the fuzzers and the corpus replay feed their input to: the OMF-51
// record walk (with everything that reads the tree afterwards) and the
// text readers (Intel HEX lines, assembler listings, C source lines).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/Host.h"
#include "mcu/Cpu.h"
#include "objcode/LoadInfo.h"
#include "objcode/Omf.h"

namespace wb51::fuzz {

inline TCPU& Cpu() {
  static auto* cpu = new TCPU();
  return *cpu;
}

inline void LoadOmfBytes(const uint8_t* data, size_t size) {
  TConsoleHost host;
  host.Quiet = true;
  TOmf omf(Cpu(), host);
  omf.ReadOmfRecords(data, size);
  for (const auto& module : omf.Modules) omf::CollapseDuplicateLines(module->Lines);
  omf.FillLineAddrs();
  // Walk the tree the way the views do.
  LoadInfoLines(omf);
  for (int32_t a : omf.LineAddrs) {
    auto address = static_cast<uint16_t>(a);
    omf.LineOfAddress(address);
    omf.LineAtOrBefore(address);
    omf.FindModuleFunc(address);
  }
  for (const auto& module : omf.Modules)
    for (const auto& s : module->Symbols) omf.ResolveSymbol(s.Name, s.Addr);
}

inline void LoadTextBytes(const uint8_t* data, size_t size) {
  TConsoleHost host;
  host.Quiet = true;
  TOmf omf(Cpu(), host);
  omf.ReadHexText(data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> sourceLines;
  TLongIntList lines;
  omf::ParseListing(text, sourceLines, lines);
  omf::CollapseDuplicateLines(lines);
  omf::SplitTextLines(text);
}

}  // namespace wb51::fuzz
