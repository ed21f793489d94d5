#pragma once
// OMF-51 record framing: type byte, 16-bit little-endian length (content
// plus checksum), content, checksum byte that makes the record's bytes sum
// to zero. Writing builds records in a byte string; reading walks a buffer
// with every access bounds-checked.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wb51::omf51 {

// Record types.
namespace rec {
constexpr uint8_t ModuleHeader = 0x02, ModuleEnd = 0x04, Content = 0x06, Fixup = 0x08, SegmentDefs = 0x0E,
                  ScopeDef = 0x10, DebugItems = 0x12, PublicDefs = 0x16, ExternalDefs = 0x18, ScopeSymbols = 0x22,
                  SourceName = 0x24, LibModLocations = 0x26, LibModNames = 0x28, LibDictionary = 0x2A, LibHeader = 0x2C,
                  LibraryRequest = 0x70, SegmentOrder = 0x72;
}

// Translator ids.
namespace trn {
constexpr uint8_t A51 = 0xFD, C51 = 0xC5, L51 = 0xFF;
}

// The most content bytes one record can carry (the length field counts the
// checksum too).
constexpr size_t MaxRecordContent = 0xFFFE;

// A malformed object file: a record or field that runs past its end.
class TFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds the content of one record.
class TRecordBuilder {
 public:
  TRecordBuilder& Byte(uint8_t b) {
    Buffer.push_back(static_cast<char>(b));
    return *this;
  }
  TRecordBuilder& Word(uint16_t w) { return Byte(static_cast<uint8_t>(w)).Byte(static_cast<uint8_t>(w >> 8)); }
  // A length-prefixed string, cut to 255 characters.
  TRecordBuilder& String(std::string_view s);
  TRecordBuilder& Bytes(std::string_view b) {
    Buffer.append(b);
    return *this;
  }
  size_t Size() const { return Buffer.size(); }
  const std::string& Data() const { return Buffer; }

 private:
  std::string Buffer;
};

// Appends a whole record (header, content, checksum) to out.
void AppendRecord(std::string& out, uint8_t type, std::string_view content);

// One record found in a buffer.
struct TRecord {
  uint8_t Type = 0;
  size_t Offset = 0;         // of the type byte in the buffer
  std::string_view Content;  // without the checksum byte
};

// Walks the records of a buffer. Next returns false at the end of the
// buffer and throws TFormatError for a record cut short.
class TRecordReader {
 public:
  explicit TRecordReader(std::string_view data) : Input(data) {}
  bool Next(TRecord& record);
  size_t Position() const { return Offset; }
  void Seek(size_t pos) { Offset = pos; }

 private:
  std::string_view Input;
  size_t Offset = 0;
};

// Bounds-checked reading of one record's content.
class TCursor {
 public:
  explicit TCursor(std::string_view data) : Input(data) {}
  bool AtEnd() const { return Offset >= Input.size(); }
  size_t Left() const { return Input.size() - Offset; }
  uint8_t Byte();
  uint16_t Word();
  std::string String();
  std::string_view Rest();

 private:
  void Need(size_t n) const;
  std::string_view Input;
  size_t Offset = 0;
};

}  // namespace wb51::omf51
