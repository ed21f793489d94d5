/*
 * Encodes and decodes OMF-51 record framing. AppendRecord wraps content in type, length and
 * checksum. TRecordReader splits a buffer into records by their length fields, and TCursor reads
 * fields from one record's content, throwing TFormatError rather than reading past its end.
 */
#include "omf51/OmfRecords.h"

namespace wb51::omf51 {

TRecordBuilder& TRecordBuilder::String(std::string_view s) {
  // Longer strings are cut because the length prefix is a single byte.
  if (s.size() > 255) s = s.substr(0, 255);
  Byte(static_cast<uint8_t>(s.size()));
  Buffer.append(s);
  return *this;
}

void AppendRecord(std::string& out, uint8_t type, std::string_view content) {
  if (content.size() > MaxRecordContent) throw std::length_error("OMF-51 record too long");
  // The length counts the checksum: 4 content bytes give length bytes 05 00.
  const size_t length = content.size() + 1;
  const size_t start = out.size();
  out.push_back(static_cast<char>(type));
  out.push_back(static_cast<char>(length & 0xFF));
  out.push_back(static_cast<char>(length >> 8));
  out.append(content);
  uint8_t sum = 0;
  for (size_t i = start; i < out.size(); ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(out[i]));
  // Negating the byte sum makes every byte, checksum included, add to 0 mod 256: a sum of 37H
  // gives checksum C9H.
  out.push_back(static_cast<char>(static_cast<uint8_t>(-sum)));
}

bool TRecordReader::Next(TRecord& record) {
  if (Offset >= Input.size()) return false;
  if (Input.size() - Offset < 3) throw TFormatError("record header cut short");
  const auto* p = reinterpret_cast<const uint8_t*>(Input.data() + Offset);
  const size_t length = static_cast<size_t>(p[1] | p[2] << 8);
  if (length == 0) throw TFormatError("record without checksum");
  // Comparing against the remaining size keeps a huge length from overflowing the bounds test.
  if (length > Input.size() - Offset - 3) throw TFormatError("record runs past the end of the file");
  record.Type = p[0];
  record.Offset = Offset;
  record.Content = Input.substr(Offset + 3, length - 1);
  Offset += 3 + length;
  return true;
}

void TCursor::Need(size_t n) const {
  if (n > Input.size() - Offset) throw TFormatError("field runs past the end of its record");
}

uint8_t TCursor::Byte() {
  Need(1);
  return static_cast<uint8_t>(Input[Offset++]);
}

uint16_t TCursor::Word() {
  Need(2);
  uint16_t w =
      static_cast<uint16_t>(static_cast<uint8_t>(Input[Offset]) | static_cast<uint8_t>(Input[Offset + 1]) << 8);
  Offset += 2;
  return w;
}

std::string TCursor::String() {
  size_t n = Byte();
  Need(n);
  std::string s(Input.substr(Offset, n));
  Offset += n;
  return s;
}

std::string_view TCursor::Rest() {
  std::string_view r = Input.substr(Offset);
  Offset = Input.size();
  return r;
}

}  // namespace wb51::omf51
