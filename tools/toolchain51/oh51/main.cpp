// OH51: the HEX converter.
//
//   OH51 X.omf
//
// Reads the absolute OMF-51 file (its name's letter case need not match the
// file on disk) and writes every Content record up to the Module End as
// Intel HEX to X.HEX: 16 data bytes per record, CR LF line ends, the end
// record ":00000001FF". Exit code 0, or 1 when the file cannot be read or
// is no absolute OMF-51 file.
#include <cstdio>
#include <iostream>
#include <vector>

#include "omf51/FileLookup.h"
#include "omf51/OmfRecords.h"

namespace fs = std::filesystem;
using namespace wb51;

namespace {

std::string HexRecord(uint8_t type, uint16_t address, const uint8_t* data, size_t n) {
  char buf[16];
  std::string s = ":";
  uint8_t sum = static_cast<uint8_t>(n + (address >> 8) + (address & 0xFF) + type);
  std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(n), address, type);
  s += buf;
  for (size_t k = 0; k < n; ++k) {
    std::snprintf(buf, sizeof buf, "%02X", data[k]);
    s += buf;
    sum = static_cast<uint8_t>(sum + data[k]);
  }
  std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(-sum));
  return s + buf + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: OH51 file.omf\n";
    return 2;
  }
  const std::string name = argv[1];
  std::optional<fs::path> path = omf51::FindFile(omf51::PathFromText(name));
  std::optional<std::string> bytes = path ? omf51::ReadFile(*path) : std::nullopt;
  if (!bytes) {
    std::cerr << "*** ERROR: CANNOT OPEN FILE " << name << "\n";
    return 1;
  }
  // The code image, byte by byte, so that records in any order give
  // ascending HEX records.
  std::vector<int> image(0x10000, -1);
  try {
    omf51::TRecordReader reader(*bytes);
    omf51::TRecord r;
    bool first = true;
    while (reader.Next(r)) {
      if (first && r.Type != omf51::rec::ModuleHeader) throw omf51::TFormatError("no module header");
      first = false;
      if (r.Type == omf51::rec::ModuleEnd) break;
      if (r.Type != omf51::rec::Content) continue;
      omf51::TCursor c(r.Content);
      c.Byte();
      uint32_t at = c.Word();
      for (char ch : c.Rest()) image[at++ & 0xFFFF] = static_cast<uint8_t>(ch);
    }
    if (first) throw omf51::TFormatError("empty file");
  } catch (const omf51::TFormatError& e) {
    std::cerr << "*** ERROR: " << name << " IS NOT AN ABSOLUTE OMF-51 FILE (" << e.what() << ")\n";
    return 1;
  }
  std::string hex;
  for (uint32_t a = 0; a < 0x10000;) {
    if (image[a] < 0) {
      ++a;
      continue;
    }
    uint8_t data[16];
    size_t n = 0;
    const uint32_t start = a;
    while (n < 16 && a < 0x10000 && image[a] >= 0) data[n++] = static_cast<uint8_t>(image[a++]);
    hex += HexRecord(0, static_cast<uint16_t>(start), data, n);
  }
  hex += ":00000001FF\r\n";
  fs::path out = omf51::PathFromText(name);
  out.replace_extension(".HEX");
  if (!omf51::WriteFile(out, hex)) {
    std::cerr << "*** ERROR: CANNOT WRITE " << out.string() << "\n";
    return 1;
  }
  std::cout << "OH51: " << out.string() << " WRITTEN\n";
  return 0;
}
