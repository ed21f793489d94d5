// The variable window's text of a watched name: resolution at the PC,
// every type's value text, both byte orders and the SFR pair exception,
// the reads that come before the value, and the SDCC fixture's C variables.
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "ObjcodeFixture.h"
#include "objcode/WatchValue.h"
#include "support/RecordingTarget.h"

namespace wb51::test {
namespace {

TDefSymbolInfo Symbol(const std::string& name, uint8_t region, uint16_t addr, uint8_t type) {
  TDefSymbolInfo s;
  s.Name = name;
  s.Region = region;
  s.Addr = addr;
  s.Type = type;
  return s;
}

// One module (code 0100H..01FFH) with one function f (0180H..019FH).
struct TWatchBench {
  // Memory that values are read from when no reader is passed.
  TCPU Cpu;
  TOmf Omf;
  // Module and Func point at heap objects owned through unique_ptr, so they stay valid when
  // Modules or Funcs grow.
  TDefModuleInfo* Module = nullptr;
  TDefBlockInfo* Func = nullptr;
  // Code runs from 0100H to 01FFH, and f covers 0180H to 019FH, so only PCs in that smaller range
  // see f's locals.
  TWatchBench() {
    Omf.Modules.push_back(std::make_unique<TDefModuleInfo>());
    Module = Omf.Modules.back().get();
    Module->Name = "M";
    Module->CodeBegin = 0x0100;
    Module->CodeEnd = 0x01FF;
    Module->Funcs.push_back(std::make_unique<TDefBlockInfo>());
    Func = Module->Funcs.back().get();
    Func->Name = "f";
    Func->CodeBegin = 0x0180;
    Func->CodeEnd = 0x019F;
  }
  // The default PC 0100H is in the module but outside f. With a null reader the value comes from
  // Cpu.
  std::string Line(const std::string& name, uint16_t pc = 0x0100, ITargetReader* reader = nullptr) {
    return WatchLine(Omf, Cpu, reader, name, pc);
  }
};

// The expected texts pair region 0 with code, 1 with xdata, 2 with data, 3 with idata, 4 with bit
// and 5 with const; region 6 gives an empty region name and no value.
TEST(WatchValueTest, ValueTextOfEveryTypeAndSpace) {
  TWatchBench b;
  auto& m = b.Module->Symbols;
  m = {Symbol("count", 2, 0x30, 4), Symbol("word", 2, 0x30, 5),   Symbol("ch", 2, 0x32, 2),
       Symbol("dptr", 2, 0x82, 5),  Symbol("flag", 4, 0x0B, 1),   Symbol("tr0", 4, 0x8C, 1),
       Symbol("one", 2, 0x34, 8),   Symbol("main", 0, 0x0100, 0), Symbol("byte0", 2, 0x33, 0),
       Symbol("by", 3, 0x33, 3),    Symbol("big", 1, 0x0010, 6),  Symbol("dw", 1, 0x0010, 7),
       Symbol("k", 5, 300, 5),      Symbol("none", 2, 0x30, 9),   Symbol("lab", 0, 0x0123, 10),
       Symbol("ptr", 2, 0x30, 11),  Symbol("own", 2, 0x30, 12),   Symbol("far", 6, 0x30, 4),
       Symbol("bitin", 2, 0x21, 1), Symbol("tail", 3, 0xFE, 6),   Symbol("wend", 1, 0xFFFF, 5),
       Symbol("cb", 0, 0x0105, 3),  Symbol("bitb", 4, 0x0B, 0)};
  // With a big-endian module, count reads FFH then FEH as FFFEH, which is -2 as Int and 65534 as
  // Word.
  b.Cpu.IRam[0x30] = 0xFF;
  b.Cpu.IRam[0x31] = 0xFE;
  b.Cpu.IRam[0x32] = 0x80;
  b.Cpu.IRam[0x33] = 0x05;
  // The IEEE single-precision bytes of 1.0, stored most significant first.
  const uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
  std::memcpy(b.Cpu.IRam + 0x34, one, 4);
  b.Cpu.Sfr(0x82) = 0x34;   // DPL
  b.Cpu.Sfr(0x83) = 0x12;   // DPH
  // Bit 0BH lies in byte 21H at bit 3, so 08H makes it 1.
  b.Cpu.IRam[0x21] = 0x08;  // bit 0BH
  // Bit 8CH lies in the SFR at 8CH AND F8H = 88H, at bit 4, so 10H makes it 1.
  b.Cpu.Sfr(0x88) = 0x10;   // TR0 = TCON.4
  const uint8_t big[] = {0xFF, 0xFF, 0xFF, 0xFE};
  std::memcpy(b.Cpu.XData + 0x10, big, 4);
  b.Cpu.IRam[0xFE] = 0x12;
  b.Cpu.IRam[0xFF] = 0x34;
  b.Cpu.XData[0xFFFF] = 0xAB;
  b.Cpu.Code[0x0105] = 0x7F;

  const struct {
    const char* Name;
    const char* Line;
  } cases[] = {
      {"count", "count: data, Int::-2, FFFEH"},
      {"word", "word: data, Word::65534, FFFEH"},
      {"ch", "ch: data, Char::-128, 80H"},
      {"dptr", "dptr: data, Word::4660, 1234H"},  // SFR pair: low byte at the lower address
      {"flag", "flag: bit, Bit::1"},
      {"tr0", "tr0: bit, Bit::1"},
      {"one", "one: data, Float::1.000000, 3F800000H"},
      {"main", "main: code, Label:0100H"},
      {"byte0", "byte0: data, BYTE::5, 0005H"},
      {"by", "by: idata, Byte::5, 05H"},
      {"big", "big: xdata, Long::-2, FFFFFFFEH"},
      {"dw", "dw: xdata, DWord::-2, FFFFFFFEH"},
      {"k", "k: const, Word::300, 012CH"},
      {"none", "none: data, None::"},
      {"lab", "lab: code, Label::0123H"},
      {"ptr", "ptr: data, Void*::void *"},
      {"own", "own: data, Self Define, Address(0030H)"},
      {"far", "far: , Int::"},
      {"bitin", "bitin: data, Bit::0"},                     // bit 21H AND 7 = 1 of byte 08H
      {"tail", "tail: idata, Long::305397760, 12340000H"},  // bytes past FFH count 0
      {"wend", "wend: xdata, Word::43776, AB00H"},
      {"cb", "cb: code, Byte::127, 7FH"},
      {"bitb", "bitb: bit, BYTE::1"},
      {"xx", "xx: not definition"},
      {"", ": not definition"},
  };
  // Each case is read at the default PC and straight from Cpu.
  for (const auto& c : cases) EXPECT_EQ(b.Line(c.Name), c.Line);
}

// The bytes are IEEE single precision: an all-ones exponent gives inf, -inf or nan. Other values
// print with six decimals.
TEST(WatchValueTest, FloatsThatAreNoNumbers) {
  TWatchBench b;
  b.Module->Symbols = {Symbol("f", 2, 0x40, 8)};
  const struct {
    uint8_t Bytes[4];
    const char* Line;
  } cases[] = {
      {{0x7F, 0x80, 0x00, 0x00}, "f: data, Float::inf, 7F800000H"},
      {{0xFF, 0x80, 0x00, 0x00}, "f: data, Float::-inf, FF800000H"},
      {{0x7F, 0xC0, 0x00, 0x00}, "f: data, Float::nan, 7FC00000H"},
      {{0xC0, 0x20, 0x00, 0x00}, "f: data, Float::-2.500000, C0200000H"},
  };
  for (const auto& c : cases) {
    // Each case rewrites the same four bytes before reading.
    std::memcpy(b.Cpu.IRam + 0x40, c.Bytes, 4);
    EXPECT_EQ(b.Line("f"), c.Line);
  }
}

TEST(WatchValueTest, LittleEndianModulesReadLeastSignificantByteFirst) {
  TWatchBench b;
  // For this module's symbols, the bytes are read least significant first. The hex text still
  // shows the value, not the storage order.
  b.Module->LittleEndianData = true;
  b.Module->Symbols = {Symbol("n", 2, 0x30, 4), Symbol("l", 1, 0x0200, 6), Symbol("f", 2, 0x40, 8),
                       Symbol("dptr", 2, 0x82, 5)};
  // Bytes 28H 02H read as 0228H = 552.
  b.Cpu.IRam[0x30] = 0x28;
  b.Cpu.IRam[0x31] = 0x02;
  const uint8_t l[] = {0x78, 0x56, 0x34, 0x12};
  std::memcpy(b.Cpu.XData + 0x0200, l, 4);
  const uint8_t f[] = {0x00, 0x00, 0x80, 0x3F};
  std::memcpy(b.Cpu.IRam + 0x40, f, 4);
  // DPTR reads the same as in the big-endian module, because an SFR pair always takes its low byte
  // from the lower address.
  b.Cpu.Sfr(0x82) = 0x34;
  b.Cpu.Sfr(0x83) = 0x12;
  EXPECT_EQ(b.Line("n"), "n: data, Int::552, 0228H");
  EXPECT_EQ(b.Line("l"), "l: xdata, Long::305419896, 12345678H");
  EXPECT_EQ(b.Line("f"), "f: data, Float::1.000000, 3F800000H");
  EXPECT_EQ(b.Line("dptr"), "dptr: data, Word::4660, 1234H");
  // The program's global symbols belong to no module: most significant byte first.
  b.Omf.Symbols = {Symbol("g", 2, 0x30, 4)};
  b.Module->Symbols.clear();
  // The same bytes 28H 02H, read most significant first, give 2802H = 10242.
  EXPECT_EQ(b.Line("g"), "g: data, Int::10242, 2802H");
}

TEST(WatchValueTest, ScopeAtThePcHidesTheGlobal) {
  TWatchBench b;
  b.Module->Symbols = {Symbol("v", 2, 0x30, 3)};
  b.Func->Symbols = {Symbol("v", 2, 0x40, 3)};
  b.Cpu.IRam[0x30] = 1;
  b.Cpu.IRam[0x40] = 2;
  // Both symbols share the name. The one found depends only on whether the PC lies inside f's
  // range.
  EXPECT_EQ(b.Line("v", 0x0185), "v: data, Byte::2, 02H");  // inside f: the local
  EXPECT_EQ(b.Line("v", 0x0100), "v: data, Byte::1, 01H");  // outside: the module's
  // A local of a function elsewhere is not seen from outside it.
  b.Module->Symbols.clear();
  EXPECT_EQ(b.Line("v", 0x0100), "v: not definition");
}

TEST(WatchValueTest, NamesAreFoundInTheirGbkForm) {
  TWatchBench b;
  // The stored name is in GBK, while the watched name is given in UTF-8. The line shows the name
  // as UTF-8.
  b.Module->Symbols = {Symbol("\xBC\xC6\xCA\xFD", 2, 0x30, 3)};  // 计数 in GBK
  b.Cpu.IRam[0x30] = 7;
  EXPECT_EQ(b.Line("计数"), "计数: data, Byte::7, 07H");
}

// Each symbol should cause exactly one read of the memory its value needs, and only while
// reader.Open is true.
TEST(WatchValueTest, TheReadComesFirstAndOnlyWhileTheLinkIsOpen) {
  TWatchBench b;
  b.Module->Symbols = {Symbol("i", 2, 0x30, 4),  Symbol("dp", 2, 0x82, 5),  Symbol("bl", 4, 0x0B, 1),
                       Symbol("bh", 4, 0x8C, 1), Symbol("x", 1, 0x1234, 6), Symbol("c", 0, 0x0200, 3),
                       Symbol("k", 5, 1, 5),     Symbol("id", 3, 0x90, 0),  Symbol("main", 0, 0x0100, 0)};
  const struct {
    const char* Name;
    const char* Call;  // nullptr: no read
  } cases[] = {
      {"i", "riram 0030 2"}, {"dp", "rsfr 0082 2"},  {"bl", "riram 0021 1"},
      {"bh", "rsfr 0088 1"}, {"x", "rxdata 1234 4"}, {"c", "rcode 0200 1"},
      {"k", nullptr},        {"id", "riram 0090 1"}, {"main", nullptr},
  };
  for (const auto& c : cases) {
    // A new recorder for each case keeps earlier calls out of the comparison.
    test::TRecordingTarget reader;
    b.Line(c.Name, 0x0100, &reader);
    if (c.Call)
      EXPECT_EQ(reader.Calls, std::vector<std::string>{c.Call}) << c.Name;
    else
      EXPECT_TRUE(reader.Calls.empty()) << c.Name;
    // The same query again with the link closed must make no read at all.
    reader.Calls.clear();
    reader.Open = false;
    b.Line(c.Name, 0x0100, &reader);
    EXPECT_TRUE(reader.Calls.empty()) << c.Name;
  }
}

TEST(WatchValueTest, ShowAddressFormAndOwningModule) {
  TWatchBench b;
  b.Module->Symbols = {Symbol("count", 2, 0x30, 4)};
  b.Func->Blocks.push_back(std::make_unique<TDefBlockInfo>());
  b.Func->Blocks.back()->Symbols = {Symbol("t", 2, 0x31, 3)};
  // The last argument adds the Addr part. The value is 0 because nothing was written to Cpu.
  EXPECT_EQ(WatchLine(b.Omf, b.Cpu, nullptr, "count", 0x0100, true), "count: data, Addr(0030), Int::0, 0000H");
  // A symbol nested in a block of f still maps to the module that holds f.
  EXPECT_EQ(SymbolModule(b.Omf, &b.Func->Blocks.back()->Symbols[0]), b.Module);
  EXPECT_EQ(SymbolModule(b.Omf, &b.Module->Symbols[0]), b.Module);
  const TDefSymbolInfo stray = Symbol("s", 2, 0, 3);
  // A symbol that is held in no module, or a null pointer, gives no module.
  EXPECT_EQ(SymbolModule(b.Omf, &stray), nullptr);
  EXPECT_EQ(SymbolModule(b.Omf, nullptr), nullptr);
}

// The C program compiled by SDCC: its modules store values least
// significant byte first.
using WatchSdccTest = ObjcodeTest;

TEST_F(WatchSdccTest, CVariablesOfTheSdccProgram) {
  const std::string dir = std::string(WB51_TEST_DATA) + "/objcode/sdcc/";
  // The object file, its debug data and both sources are copied together into the test directory,
  // so that loading prog.omf can find them beside it.
  for (const char* name : {"prog.omf", "prog.cdb", "main.c", "util.c"})
    std::filesystem::copy_file(dir + name, PathOf(name));
  ASSERT_EQ(omf_.LoadFile(PathOf("prog.omf")).Outcome, TLoadOutcome::Loaded);
  // i of main lives in R6/R7 (data 06H); 552 = 0228H.
  cpu_.IRam[0x06] = 0x28;
  cpu_.IRam[0x07] = 0x02;
  // results[0] in external data at 0001H.
  cpu_.XData[0x0001] = 0xFE;
  cpu_.XData[0x0002] = 0xFF;
  cpu_.IRam[0x08] = 3;  // counter
  const uint16_t inMain = 0x0070, inAddScaled = 0x00C0;
  // 0070H and 00C0H are used as PCs inside main and add_scaled, so each query resolves in that
  // function's scope.
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "i", inMain), "i: data, Int::552, 0228H");
  // results[0] reads FEH FFH least significant first: FFFEH = -2.
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "results", inMain), "results: xdata, Int::-2, FFFEH");
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "counter", inMain), "counter: data, Byte::3, 03H");
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "main", inMain), "main: code, Label:0068H");
  // a and r of add_scaled are seen only inside it.
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "r", inAddScaled), "r: data, Int::552, 0228H");
  // From main, the local r of add_scaled is not visible.
  EXPECT_EQ(WatchLine(omf_, cpu_, nullptr, "r", inMain), "r: not definition");
}

}  // namespace
}  // namespace wb51::test
