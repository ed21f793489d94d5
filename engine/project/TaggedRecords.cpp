/*
 * Writes and reads records of one tag byte, two length bytes (low first) and text. Example: length
 * bytes 02 01 give 0x0102 = 258 text bytes. The reader moves Pos forward one record per call, and
 * a record cut short ends the reading for good.
 */
#include "project/TaggedRecords.h"

#include "common/GbkText.h"

namespace wb51 {

void AppendTaggedRecord(std::string& out, uint8_t tag, std::string_view text, bool skipEmpty) {
  if (text.empty() && skipEmpty) return;
  text = CutGbk(text, 0xFFFF);
  out.push_back(static_cast<char>(tag));
  out.push_back(static_cast<char>(text.size() & 0xFF));
  out.push_back(static_cast<char>(text.size() >> 8));
  out.append(text);
}

std::optional<TTaggedRecord> TTaggedRecordReader::Next() {
  if (Pos > Bytes.size() || Bytes.size() - Pos < 3) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data() + Pos);
  TTaggedRecord rec;
  rec.Tag = p[0];
  size_t length = static_cast<size_t>(p[1]) | static_cast<size_t>(p[2]) << 8;
  if (Bytes.size() - Pos - 3 < length) {
    // Moving Pos to the end makes every later Next return nullopt too.
    Pos = Bytes.size();
    return std::nullopt;
  }
  rec.Text.assign(Bytes.substr(Pos + 3, length));
  Pos += 3 + length;
  return rec;
}

}  // namespace wb51
