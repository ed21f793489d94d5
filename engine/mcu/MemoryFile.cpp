/*
 * Reads an inclusive address range of the emulator's code or external data memory into the local
 * image, and writes such a range of a 64 KB image to a file as raw bytes. SaveTargetRange chains
 * the two steps and never creates the file when the read fails.
 */
#include "mcu/MemoryFile.h"

#include <fstream>

#include "common/FileBytes.h"

namespace wb51 {

const uint8_t* AreaImage(const TCPU& cpu, TMemoryArea area) { return area == TMemoryArea::Code ? cpu.Code : cpu.XData; }

bool ReadTargetRange(ITargetReader& reader, TMemoryArea area, uint16_t from, uint16_t to) {
  if (to < from || !reader.IsOpen()) return false;
  auto read = [&](uint16_t address, uint16_t length) {
    return area == TMemoryArea::Code ? reader.ReadCodeRange(address, length) : reader.ReadXDataRange(address, length);
  };
  // Computed in 32 bits because 0000H..FFFFH gives 10000H bytes, which a uint16_t cannot hold;
  // only that full range takes the two-read path.
  const uint32_t count = uint32_t{to} - from + 1;
  if (count <= 0xFFFF) return read(from, static_cast<uint16_t>(count));
  // The whole space: two halves.
  return read(0x0000, 0x8000) && read(0x8000, 0x8000);
}

TSaveResult SaveMemoryFile(const std::string& path, const uint8_t* memory, uint16_t from, uint16_t to) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  if (!out) return TSaveResult::CannotCreate;
  if (to >= from) out.write(reinterpret_cast<const char*>(memory + from), static_cast<std::streamsize>(to - from + 1));
  out.flush();
  out.close();
  // Checked after close, so a failure while writing, flushing or closing all report WriteFailed.
  return out ? TSaveResult::Saved : TSaveResult::WriteFailed;
}

TSaveResult SaveTargetRange(ITargetReader& reader, const TCPU& cpu, TMemoryArea area, uint16_t from, uint16_t to,
                            const std::string& path) {
  // With the link closed, or with to < from, nothing is read and the image is saved as it stands
  // (an empty file when to < from).
  if (to >= from && reader.IsOpen() && !ReadTargetRange(reader, area, from, to)) return TSaveResult::ReadFailed;
  return SaveMemoryFile(path, AreaImage(cpu, area), from, to);
}

}  // namespace wb51
