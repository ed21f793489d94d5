#pragma once
// Builds OMF-51 object files in memory for tests: each record is its type
// byte, a little-endian length (content plus checksum), the content and a
// checksum byte that makes the record's bytes sum to zero.
//
//   TOmfWriter w;
//   w.ModuleHeader("MAIN").BeginModule("MAIN").SourceName("main.c")
//    .BeginProc("main").Content(0x0100, {0x74, 0x01, 0x22}).EndProc("main")
//    .Lines({{0x0100, 3}}).EndModule("MAIN").ModuleEnd();
//   w.Save(path);
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace wb51::test {

struct TOmfSymbol {
  uint8_t Attrib = 0;
  uint8_t Region = 0;
  uint16_t Addr = 0;
  uint8_t Type = 0;
  std::string Name;
};

struct TOmfLine {
  uint16_t Addr;
  uint16_t Line;
};

class TOmfWriter {
 public:
  using Bytes = std::vector<uint8_t>;

  // Any record: type, content; length and checksum are added.
  TOmfWriter& Record(uint8_t type, const Bytes& content) {
    size_t length = content.size() + 1;
    Bytes rec{type, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    rec.insert(rec.end(), content.begin(), content.end());
    uint8_t sum = 0;
    for (uint8_t b : rec) sum = static_cast<uint8_t>(sum + b);
    rec.push_back(static_cast<uint8_t>(-sum));
    data_.insert(data_.end(), rec.begin(), rec.end());
    return *this;
  }
  // Raw bytes, for truncated or corrupt files.
  TOmfWriter& Raw(const Bytes& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  static Bytes Str(const std::string& s) {
    Bytes b{static_cast<uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
  }
  static void Word(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  }

  // 02H: name, then translator id and a reserved byte (not read by the loader).
  TOmfWriter& ModuleHeader(const std::string& name) { return Record(0x02, Cat({Str(name), {0xFD, 0x00}})); }
  // 04H: name, reserved, register mask, reserved.
  TOmfWriter& ModuleEnd(const std::string& name = "") { return Record(0x04, Cat({Str(name), {0, 0, 0, 0}})); }
  // 06H: segment id, load address, bytes.
  TOmfWriter& Content(uint16_t address, const Bytes& bytes, uint8_t segment = 0) {
    Bytes b{segment};
    Word(b, address);
    b.insert(b.end(), bytes.begin(), bytes.end());
    return Record(0x06, b);
  }
  // 10H: block type, name.
  TOmfWriter& Scope(uint8_t blockType, const std::string& name = "") {
    return Record(0x10, Cat({{blockType}, Str(name)}));
  }
  TOmfWriter& BeginModule(const std::string& name) { return Scope(0, name); }
  TOmfWriter& BeginDo() { return Scope(1); }
  TOmfWriter& BeginProc(const std::string& name) { return Scope(2, name); }
  TOmfWriter& EndModule(const std::string& name = "") { return Scope(3, name); }
  TOmfWriter& EndDo() { return Scope(4); }
  TOmfWriter& EndProc(const std::string& name = "") { return Scope(5, name); }

  static Bytes SymbolEntries(const std::vector<TOmfSymbol>& symbols) {
    Bytes b;
    for (const TOmfSymbol& s : symbols) {
      b.push_back(s.Attrib);
      b.push_back(s.Region);
      Word(b, s.Addr);
      b.push_back(s.Type);
      Bytes n = Str(s.Name);
      b.insert(b.end(), n.begin(), n.end());
    }
    return b;
  }
  // 12H definition type 0 (local) or 1 (public).
  TOmfWriter& Symbols(const std::vector<TOmfSymbol>& symbols, uint8_t defType = 1) {
    return Record(0x12, Cat({{defType}, SymbolEntries(symbols)}));
  }
  // 12H definition type 3.
  TOmfWriter& Lines(const std::vector<TOmfLine>& lines) {
    Bytes b{3};
    for (const TOmfLine& l : lines) {
      b.push_back(0);
      Word(b, l.Addr);
      Word(b, l.Line);
    }
    return Record(0x12, b);
  }
  // 22H: one ignored byte, then symbol entries.
  TOmfWriter& ExtSymbols(const std::vector<TOmfSymbol>& symbols) {
    return Record(0x22, Cat({{0}, SymbolEntries(symbols)}));
  }
  // 24H: three ignored bytes, then the source file name.
  TOmfWriter& SourceName(const std::string& name) { return Record(0x24, Cat({{0, 0, 0}, Str(name)})); }

  const Bytes& Data() const { return data_; }
  bool Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
    return static_cast<bool>(out);
  }

 private:
  Bytes data_;
};

}  // namespace wb51::test
