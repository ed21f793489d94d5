#pragma once
// The tagged-record form shared by the settings file and the project file:
// tag byte, 16-bit little-endian length, that many bytes of text without
// terminator.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb51 {

struct TTaggedRecord {
  uint8_t Tag = 0;
  std::string Text;
};

// Appends one record of the bytes text (GBK, as the files hold it). A text
// longer than a record can hold (65535 bytes) is cut at the last whole GBK
// character that fits; an empty text writes nothing when skipEmpty is set.
void AppendTaggedRecord(std::string& out, uint8_t tag, std::string_view text, bool skipEmpty = true);

// Reads records from a byte string, from a start offset.
class TTaggedRecordReader {
 public:
  explicit TTaggedRecordReader(std::string_view bytes, size_t offset = 0) : Bytes(bytes), Pos(offset) {}
  // The next record; nullopt when fewer than 3 header bytes or fewer than
  // the announced text bytes remain (a cut record ends the reading).
  std::optional<TTaggedRecord> Next();

 private:
  std::string_view Bytes;
  size_t Pos;
};

}  // namespace wb51
