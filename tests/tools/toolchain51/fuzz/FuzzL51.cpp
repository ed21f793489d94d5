// Fuzz target: any bytes as an object file given to the linker. A file
// that is no object module is refused with a format error; one that reads
// is linked with errors at most; nothing crashes or reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "l51/Linker.h"

using namespace wb51;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  l51::TInputFile input;
  input.Name = "F.o";
  try {
    input.Content = omf51::ReadObjectFile(bytes);
  } catch (const omf51::TFormatError&) {
    return 0;
  }
  input.Library = size > 0 && (data[0] & 1);
  std::vector<l51::TInputFile> inputs;
  inputs.push_back(std::move(input));
  l51::TLinkOptions options;
  options.OutputName = "F.OMF";
  options.RamSize = size > 1 && (data[1] & 1) ? 256 : 128;
  l51::TLinkResult r = l51::Link(std::move(inputs), options, nullptr, [](const std::string&) { return true; });
  if (r.Map.empty()) __builtin_trap();
  return 0;
}
