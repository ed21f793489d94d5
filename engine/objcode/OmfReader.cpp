// The OMF-51 record walk: code bytes go into the target image and to the
// emulator, scope, debug-item and source-name records build the
// debug-information tree. Only the records and fields used here are looked
// at; everything else is skipped.
//
// Malformed input never makes the walk read outside the file:
//  - a record whose header or declared length runs past the end of the file
//    ends the walk (the file is taken as truncated there);
//  - a field or string that does not fit in its record's content makes the
//    handler ignore the record, or, for symbol entries, stop at that entry
//    (earlier entries of the record are kept);
//  - a begin-procedure with no open module opens no function;
//  - an end-module with no open module does nothing;
//  - a line-number entry for line 0 is skipped.
#include <algorithm>
#include <cstring>

#include "mcu/Cpu.h"
#include "common/FileBytes.h"
#include "common/FileExtension.h"
#include "objcode/Omf.h"
#include "objcode/SdccObjects.h"

namespace wb51 {

namespace {

enum : uint8_t {
  recModuleHeader = 0x02,
  recModuleEnd = 0x04,
  recContent = 0x06,
  recScopeDef = 0x10,
  recDebugItems = 0x12,
  recExt20 = 0x20,
  recExtSymbols = 0x22,
  recExtSourceName = 0x24,
};

enum : uint8_t { blkBeginModule, blkBeginDo, blkBeginProc, blkEndModule, blkEndDo, blkEndProc };
enum : uint8_t { defLocals, defPublics, defSegments, defLines };

// The content of one record (without the checksum byte), with bounds-checked
// access.
struct TContent {
  const uint8_t* Data;
  size_t Size;

  bool Has(size_t offset, size_t count) const { return offset <= Size && count <= Size - offset; }
  uint8_t Byte(size_t offset) const { return Data[offset]; }
  uint16_t Word(size_t offset) const { return static_cast<uint16_t>(Data[offset] | Data[offset + 1] << 8); }
  // A length-prefixed string at offset; nullopt when it runs past the content.
  std::optional<std::string> String(size_t offset) const {
    if (!Has(offset, 1)) return std::nullopt;
    size_t n = Data[offset];
    if (!Has(offset + 1, n)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(Data + offset + 1), n);
  }
};

// Walk state; lives for one record walk.
class TOmfWalk {
 public:
  explicit TOmfWalk(TOmf& omf, const std::function<void(uint16_t, const uint8_t*, size_t)>& putCode)
      : Omf(omf), Put(putCode) {}

  void Run(const uint8_t* data, size_t size) {
    size_t offset = 0;
    while (offset < size) {
      if (size - offset < 3) return;  // a record header cut off by the end of the file
      uint8_t type = data[offset];
      size_t length = static_cast<size_t>(data[offset + 1] | data[offset + 2] << 8);
      if (length > size - offset - 3) return;  // the record runs past the end of the file
      // The content is everything but the final checksum byte.
      TContent content{data + offset + 3, length == 0 ? 0 : length - 1};
      if (type == recModuleEnd) return;
      Dispatch(type, content);
      offset += 3 + length;
    }
  }

 private:
  void Dispatch(uint8_t type, const TContent& c) {
    switch (type) {
      case recModuleHeader:
        if (auto name = c.String(0)) Omf.ModuleName = *name;
        break;
      case recContent:
        Content(c);
        break;
      case recScopeDef:
        Scope(c);
        break;
      case recDebugItems:
        DebugItems(c);
        break;
      case recExtSymbols:
        if (c.Size >= 1) ReadSymbols(c, 1, InnermostSymbols());
        break;
      case recExtSourceName:
        SourceName(c);
        break;
      case recExt20:
      default:
        break;
    }
  }

  void Content(const TContent& c) {
    if (!c.Has(0, 3)) return;
    uint16_t first = c.Word(1);
    size_t n = c.Size - 3;
    // Addresses are 16-bit: a record running past FFFFH wraps to 0000H, and
    // an empty one widens the ranges to first..first-1 (so its address
    // still becomes the start of an empty program).
    uint16_t last = static_cast<uint16_t>(first + n - 1);
    Omf.Widen(first, last);
    if (Module) Module->Widen(first, last);
    if (Func) Func->Widen(first, last);
    if (Block) Block->Widen(first, last);
    if (n > 0) Put(first, c.Data + 3, n);
  }

  void Scope(const TContent& c) {
    if (!c.Has(0, 1)) return;
    switch (c.Byte(0)) {
      case blkBeginModule: {
        auto name = c.String(1);
        if (!name) return;
        auto module = std::make_unique<TDefModuleInfo>();
        module->Name = *name;
        Module = module.get();
        Omf.Modules.push_back(std::move(module));
        Func = nullptr;
        break;
      }
      case blkBeginDo:
        if (!Func) return;
        Func->Blocks.push_back(std::make_unique<TDefBlockInfo>());
        Block = Func->Blocks.back().get();
        ++Depth;
        break;
      case blkBeginProc: {
        auto name = c.String(1);
        if (!name || !Module) return;
        auto func = std::make_unique<TDefBlockInfo>();
        func->Name = *name;
        Func = func.get();
        Module->Funcs.push_back(std::move(func));
        Block = nullptr;
        Depth = -1;
        break;
      }
      case blkEndModule:
        // An assembler module stays open: records up to the next begin
        // module still belong to it.
        if (Module && Module->SourceType == stC) Module = nullptr;
        break;
      case blkEndDo:
        if (!Func) return;
        // Blocks is a flat list in begin order, indexed by depth.
        --Depth;
        Block = Depth >= 0 && Depth < static_cast<int>(Func->Blocks.size()) ? Func->Blocks[Depth].get() : nullptr;
        break;
      case blkEndProc:
        Func = nullptr;
        Block = nullptr;
        break;
      default:
        break;
    }
  }

  void DebugItems(const TContent& c) {
    if (!c.Has(0, 1)) return;
    switch (c.Byte(0)) {
      case defLocals:
      case defPublics:
        ReadSymbols(c, 1, Module ? Module->Symbols : Omf.Symbols);
        break;
      case defLines:
        if (Module) ReadLines(c);
        break;
      default:
        break;
    }
  }

  TSymbolList& InnermostSymbols() {
    if (!Module) return Omf.Symbols;
    if (Func) return Block ? Block->Symbols : Func->Symbols;
    return Module->Symbols;
  }

  // Symbol entries: Attrib, Region, Addr (2), Type, name string. An entry
  // that does not fit in the record ends the list.
  static void ReadSymbols(const TContent& c, size_t pos, TSymbolList& target) {
    while (pos < c.Size) {
      if (!c.Has(pos, 6)) return;
      auto name = c.String(pos + 5);
      if (!name) return;
      TDefSymbolInfo s;
      s.Attrib = c.Byte(pos);
      s.Region = c.Byte(pos + 1);
      s.Addr = c.Word(pos + 2);
      s.Type = c.Byte(pos + 4);
      s.Name = name->substr(0, TDefSymbolInfo::MaxNameLength);
      target.push_back(std::move(s));
      pos += name->size() + 6;
    }
  }

  // Line-number entries: segment id, address (2), line (2). A later entry
  // for the same line overwrites an earlier one.
  void ReadLines(const TContent& c) {
    size_t count = (c.Size - 1) / 5;
    TLongIntList& lines = Module->Lines;
    for (size_t k = 0; k < count; ++k) {
      size_t pos = 1 + 5 * k;
      uint16_t address = c.Word(pos + 1);
      int line = c.Word(pos + 3);
      if (line == 0) continue;
      while (lines.Count() < line) lines.Add(-1);
      lines.Set(line - 1, address);
    }
  }

  void SourceName(const TContent& c) {
    if (!Module) return;
    auto name = c.String(3);
    if (!name) return;
    Module->SourceName = *name;
    // Byte 0 repeats the module's translator id: C modules keep their
    // multi-byte data least significant byte first.
    Module->LittleEndianData = c.Byte(0) == translator::C51;
    const std::string ext = UpperCaseExtension(*name);
    if (ext == ".C")
      Module->SourceType = stC;
    else if (ext == ".LST")
      Module->SourceType = stASM;
  }

  TOmf& Omf;
  const std::function<void(uint16_t, const uint8_t*, size_t)>& Put;
  TDefModuleInfo* Module = nullptr;
  TDefBlockInfo* Func = nullptr;
  TDefBlockInfo* Block = nullptr;
  int Depth = -1;
};

}  // namespace

void TOmf::PutCode(uint16_t address, const uint8_t* bytes, size_t count) {
  TCPU& cpu = RequireCpu();
  // Copy in at most two pieces: up to FFFFH, then wrapped from 0000H.
  while (count > 0) {
    size_t piece = std::min<size_t>(count, 0x10000 - address);
    std::memcpy(cpu.Code + address, bytes, piece);
    if (cpu.Writer) cpu.Writer->WriteCodeRange(address, static_cast<uint16_t>(piece));
    bytes += piece;
    count -= piece;
    address = static_cast<uint16_t>(address + piece);
  }
}

void TOmf::ReadOmfRecords(const uint8_t* data, size_t size) {
  std::function<void(uint16_t, const uint8_t*, size_t)> put = [this](uint16_t a, const uint8_t* b, size_t n) {
    PutCode(a, b, n);
  };
  TOmfWalk(*this, put).Run(data, size);
}

TLoadResult TOmf::LoadOmf() {
  RequireCpu();
  std::filesystem::path path = PathFromUtf8(FileName);
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return CannotOpen(FileName);
  ReadOmfRecords(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  bytes.reset();
  // Modules linked by SDCC name no sources: find them, and SDCC's debug file, beside the object.
  omf::CompleteSdccModules(*this, FileName);
  try {
    LoadSources(PathToUtf8(path.parent_path()));
  } catch (const TFileError& error) {
    return TLoadResult::Failed(TLoadOutcome::SourceMissing, error.Path, error.what());
  }
  return TLoadResult::Done();
}

}  // namespace wb51
