// libFuzzer target: the OMF-51 record walk.
#include "LoaderTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wb51::fuzz::LoadOmfBytes(data, size);
  return 0;
}
