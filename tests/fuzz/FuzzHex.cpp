// libFuzzer target: Intel HEX lines, assembler listings and source lines.
#include "LoaderTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wb51::fuzz::LoadTextBytes(data, size);
  return 0;
}
