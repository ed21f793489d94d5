// libFuzzer target: the settings and project readers into the build driver
// and the batch interpreter.
#include "BuildTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wb51::fuzz::BuildFromBytes(data, size);
  return 0;
}
