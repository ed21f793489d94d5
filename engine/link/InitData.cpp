/*
 * Serves the two compiled-in initialisation sets as statics built on first use, and picks one
 * third configuration block from a set by its variant index.
 */
#include "link/InitData.h"

#include "link/InitDataBlobs.h"
#include "link/Protocol.h"

namespace wb51 {

// Out-of-range variants are clamped: a negative one gives block 0, and one at or past the count
// gives the last block. Fewer bytes than one block are returned whole.
std::span<const uint8_t> TInitDataSet::ThirdBlock(int variant) const {
  const size_t count = ThirdBlocks.size() / proto::ConfigBlockSize;
  if (count == 0) return ThirdBlocks;
  size_t k = variant < 0 ? 0 : static_cast<size_t>(variant);
  if (k >= count) k = count - 1;
  return ThirdBlocks.subspan(k * proto::ConfigBlockSize, proto::ConfigBlockSize);
}

const TInitDataSet& InitDataSetA() {
  static const TInitDataSet set{initblob::AFirst(), initblob::AMonitor(), initblob::AThird()};
  return set;
}

const TInitDataSet& InitDataSetB() {
  static const TInitDataSet set{initblob::BFirst(), initblob::BMonitor(), initblob::BThird()};
  return set;
}

}  // namespace wb51
