/*
 * Turns a watched name into one line of text. WatchLine resolves the name at the program counter,
 * retrying with its GBK form. SymbolModule finds the module that owns the record by pointer
 * identity, and that module's LittleEndianData picks the byte order. SymbolDescription puts the
 * space and type names in front of SymbolValueText. SymbolValueText first has the reader refresh
 * the value's bytes into the TCPU image, then reads them back through ImageByte and formats them
 * by type code; bits take their own path through BitValueText.
 */
#include "objcode/WatchValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/GbkText.h"

namespace wb51 {

namespace {

// Space codes as compared with TDefSymbolInfo::Region. RegionConst and RegionBit have their own
// paths, and any code above RegionConst gives an empty value text.
enum : uint8_t { RegionCode = 0, RegionXData = 1, RegionData = 2, RegionIData = 3, RegionBit = 4, RegionConst = 5 };
// Type codes as compared with TDefSymbolInfo::Type. From FirstSelfDefined up, SymbolDescription
// prints only the address.
enum : uint8_t {
  TypeLabel0 = 0,
  TypeBit = 1,
  TypeChar = 2,
  TypeByte = 3,
  TypeInt = 4,
  TypeWord = 5,
  TypeLong = 6,
  TypeDWord = 7,
  TypeFloat = 8,
  TypeNone = 9,
  TypeLabel = 10,
  TypeVoidPtr = 11,
  FirstSelfDefined = 12,
};

// snprintf returns the length it would have written, so the copy is clamped to what fit in the
// 96-byte buffer (a 120-character result keeps its first 95 characters). A negative error return
// yields an empty string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[96];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// Identity test by address: true only when symbol points into the list's contiguous storage, so
// two records with equal names in different lists are told apart. An empty list never contains a
// symbol.
bool Contains(const TSymbolList& list, const TDefSymbolInfo* symbol) {
  return !list.empty() && symbol >= list.data() && symbol < list.data() + list.size();
}

// Byte k of the value at address in a space, from the image; 0 past the end
// of the space.
uint8_t ImageByte(const TCPU& cpu, uint8_t region, uint32_t address, uint32_t k) {
  // The space is chosen by the start address, not by a. So a value starting at 7FH in data reads
  // its second byte from IRam[80H], not from the SFR area.
  const uint32_t a = address + k;
  switch (region) {
    case RegionCode:
      return a <= 0xFFFF ? cpu.Code[a] : 0;
    case RegionXData:
      return a <= 0xFFFF ? cpu.XData[a] : 0;
    case RegionData:
      // Direct addresses from 80H up are the SFR area.
      if (address < 0x80) return a <= 0xFF ? cpu.IRam[a] : 0;
      // The SFR array starts at direct address 80H: address 82H with k = 1 reads SFR[3].
      return a <= 0xFF ? cpu.SFR[a - 0x80] : 0;
    case RegionIData:
      return a <= 0xFF ? cpu.IRam[a] : 0;
    default:
      return 0;
  }
}

// Refreshes the bytes of a value from the emulator (the reads do nothing
// while the link is closed).
void ReadValue(ITargetReader* reader, uint8_t region, uint16_t address, int size) {
  // Nothing is requested without a reader, for a size of 0 or less, or for the bit and const
  // spaces. Data addresses 80H..FFH go to the SFR range and addresses above FFH are not read.
  if (!reader || size <= 0 || !reader->IsOpen()) return;
  const auto length = static_cast<uint16_t>(size);
  switch (region) {
    case RegionCode:
      reader->ReadCodeRange(address, length);
      break;
    case RegionXData:
      reader->ReadXDataRange(address, length);
      break;
    case RegionData:
      if (address < 0x80)
        reader->ReadIRamRange(static_cast<uint8_t>(address), length);
      else if (address <= 0xFF)
        reader->ReadSfrRange(static_cast<uint8_t>(address), length);
      break;
    case RegionIData:
      if (address <= 0xFF) reader->ReadIRamRange(static_cast<uint8_t>(address), length);
      break;
    default:
      break;
  }
}

// The value of a bit: its byte (internal RAM 20H..2FH below bit address
// 80H, the SFR holding it from 80H up) read and shifted.
std::string BitValueText(const TDefSymbolInfo& s, TCPU& cpu, ITargetReader* reader) {
  // Example: bit 13H lies in byte 20H + 13H/8 = 22H at position 3. Bit 8AH lies in the SFR at 8AH
  // & F8H = 88H at position 2. A bit address above FFH leaves the byte at 0 and prints "0".
  const uint16_t bit = s.Addr;
  const int size = TypeSize(s.Type);
  uint8_t byte = 0;
  if (bit < 0x80) {
    const auto address = static_cast<uint8_t>(0x20 + bit / 8);
    if (reader && size > 0 && reader->IsOpen()) reader->ReadIRamRange(address, static_cast<uint16_t>(size));
    byte = cpu.IRam[address];
  } else if (bit <= 0xFF) {
    const auto address = static_cast<uint8_t>(bit & 0xF8);
    if (reader && size > 0 && reader->IsOpen()) reader->ReadSfrRange(address, static_cast<uint16_t>(size));
    byte = cpu.Sfr(address);
  }
  return Format("%d", (byte >> (bit & 7)) & 1);
}

// The 32 bits are reinterpreted as an IEEE single through memcpy: 3F800000H prints "1.000000,
// 3F800000H".
std::string FloatText(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  // Printed the same on every platform: C's own words for what is no number.
  if (std::isnan(f)) return Format("nan, %.8XH", bits);
  if (std::isinf(f)) return Format("%s, %.8XH", f < 0 ? "-inf" : "inf", bits);
  return Format("%f, %.8XH", static_cast<double>(f), bits);
}

}  // namespace

// Searches the module's own list, then each function's, then each of that function's blocks; the
// first module holding the record wins. A null symbol, or a record that is in none of these lists,
// gives null.
const TDefModuleInfo* SymbolModule(const TOmf& omf, const TDefSymbolInfo* symbol) {
  if (!symbol) return nullptr;
  for (const auto& module : omf.Modules) {
    if (Contains(module->Symbols, symbol)) return module.get();
    for (const auto& func : module->Funcs) {
      if (Contains(func->Symbols, symbol)) return module.get();
      for (const auto& block : func->Blocks)
        if (Contains(block->Symbols, symbol)) return module.get();
    }
  }
  return nullptr;
}

std::string SymbolValueText(const TDefSymbolInfo& s, bool littleEndian, TCPU& cpu, ITargetReader* reader) {
  // A constant's value is its address field: Addr 10 prints "10, 000AH".
  if (s.Region == RegionConst) return Format("%d, %.4XH", unsigned{s.Addr}, unsigned{s.Addr});
  if (s.Region == RegionBit) return BitValueText(s, cpu, reader);
  if (s.Region > RegionBit) return {};

  // Type 0 shows its first byte: that byte is read too.
  const int size = s.Type == TypeLabel0 ? 1 : TypeSize(s.Type);
  // The read has to come before formatting, so that the b() calls below see the bytes just fetched
  // from the target rather than stale image contents.
  ReadValue(reader, s.Region, s.Addr, size);
  auto b = [&](uint32_t k) -> uint32_t { return ImageByte(cpu, s.Region, s.Addr, k); };
  // A register pair in the SFR area keeps its low byte at the lower address.
  const bool sfrPair = s.Region == RegionData && s.Addr >= 0x80;
  // Bytes 12H, 34H read as 1234H most significant byte first, or as 3412H in a little-endian
  // module or for an SFR pair.
  auto w16 = [&](uint32_t k) -> uint32_t {
    return littleEndian || sfrPair ? b(k) | b(k + 1) << 8 : b(k) << 8 | b(k + 1);
  };
  // Unlike w16, this ignores sfrPair. Bytes 12H 34H 56H 78H give 12345678H, or 78563412H when
  // littleEndian is set.
  auto w32 = [&]() -> uint32_t {
    if (littleEndian) return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    return (b(0) << 8 | b(1)) << 16 | (b(2) << 8 | b(3));
  };

  switch (s.Type) {
    case TypeLabel0:
      return Format("%d, %.4XH", b(0), b(0));
    case TypeBit:
      // In a byte space, the bit index comes from the low three bits of Addr.
      return Format("%d", (b(0) >> (s.Addr & 7)) & 1);
    case TypeChar:
      // Sign-extended through int8_t: FFH prints "-1, FFH".
      return Format("%d, %.2XH", static_cast<int>(static_cast<int8_t>(b(0))), b(0));
    case TypeByte:
      return Format("%d, %.2XH", b(0), b(0));
    case TypeInt:
      // Sign-extended through int16_t: FFFEH prints "-2, FFFEH", while Word prints "65534, FFFEH".
      return Format("%d, %.4XH", static_cast<int>(static_cast<int16_t>(w16(0))), w16(0));
    case TypeWord:
      return Format("%d, %.4XH", w16(0), w16(0));
    case TypeLong:
    case TypeDWord:
      return Format("%d, %.8XH", static_cast<int32_t>(w32()), w32());
    case TypeFloat:
      return FloatText(w32());
    case TypeNone:
      return {};
    case TypeLabel:
      return Format("%.4XH", unsigned{s.Addr});
    case TypeVoidPtr:
      return "void *";
    default:
      return {};
  }
}

std::string SymbolDescription(const TDefSymbolInfo& s, bool littleEndian, TCPU& cpu, ITargetReader* reader,
                              bool showAddress) {
  // A space with no name (RegionName returns null) leaves the text starting with ", ".
  std::string text;
  if (const char* space = RegionName(s.Region)) text = space;
  if (showAddress) text += Format(", Addr(%.4X)", unsigned{s.Addr});
  text += ", ";
  // Type 0 in code is a label and shows only its address. Type 0 elsewhere falls through and is
  // named "BYTE", with its first byte as the value.
  if (s.Type == TypeLabel0 && s.Region == RegionCode) return text + Format("Label:%.4XH", unsigned{s.Addr});
  if (s.Type >= FirstSelfDefined) return text + Format("Self Define, Address(%.4XH)", unsigned{s.Addr});
  text += s.Type == TypeLabel0 ? "BYTE" : TypeName(s.Type);
  text += "::";
  return text + SymbolValueText(s, littleEndian, cpu, reader);
}

std::string WatchLine(const TOmf& omf, TCPU& cpu, ITargetReader* reader, const std::string& name, uint16_t pc,
                      bool showAddress) {
  // An empty name is no name, whatever records without a name the program holds.
  const TDefSymbolInfo* symbol = name.empty() ? nullptr : omf.ResolveSymbol(name, pc);
  if (!symbol && !name.empty()) {
    // The second lookup runs only when the GBK form differs from the name; a pure ASCII name is
    // the same in both and is not looked up twice.
    const std::string gbk = Utf8ToGbk(name);
    if (gbk != name) symbol = omf.ResolveSymbol(gbk, pc);
  }
  if (!symbol) return name + ": not definition";
  const TDefModuleInfo* module = SymbolModule(omf, symbol);
  // A symbol of no module, or of a module without LittleEndianData, is read most significant byte
  // first.
  const bool littleEndian = module && module->LittleEndianData;
  return name + ": " + SymbolDescription(*symbol, littleEndian, cpu, reader, showAddress);
}

}  // namespace wb51
