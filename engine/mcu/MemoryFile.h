#pragma once
// Program or external data memory between two addresses: read from the
// emulator into the image, and saved to a file as raw bytes without a
// header ("保存程序区", "保存数据区", "wb51 run --save-code/--save-xdata").
#include <cstdint>
#include <string>

#include "mcu/Cpu.h"

namespace wb51 {

enum class TMemoryArea : uint8_t { Code, XData };

// The 64 KB image of that area.
const uint8_t* AreaImage(const TCPU& cpu, TMemoryArea area);

// Reads from..to (inclusive) of the area from the emulator into the image.
// A single read carries at most FFFFH bytes, so the whole 64 KB goes in
// two reads. Nothing is read when to < from or the link is closed. True
// when every read went through.
bool ReadTargetRange(ITargetReader& reader, TMemoryArea area, uint16_t from, uint16_t to);

enum class TSaveResult : uint8_t {
  Saved,         // to - from + 1 bytes written (none when to < from: an empty file)
  CannotCreate,  // the file could not be created or emptied; nothing was written
  WriteFailed,   // created, but the bytes did not all reach it
  ReadFailed,    // the emulator's memory could not be read; the file was not touched
};

// Creates (or empties) the file and writes the bytes from..to of a 64 KB
// memory to it, the byte at from first.
TSaveResult SaveMemoryFile(const std::string& path, const uint8_t* memory, uint16_t from, uint16_t to);

// The saving commands' whole course: while the link is open the range is
// read from the emulator first, then the file is written from the image. A
// read that fails writes nothing (ReadFailed): the image's bytes there may
// be stale, and a file of them must not pass for the emulator's memory.
TSaveResult SaveTargetRange(ITargetReader& reader, const TCPU& cpu, TMemoryArea area, uint16_t from, uint16_t to,
                            const std::string& path);

}  // namespace wb51
