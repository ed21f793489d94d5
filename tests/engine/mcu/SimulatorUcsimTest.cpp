// Differential test against the ucsim 8051 simulator (s51, Debian package
// sdcc-ucsim): random straight-line programs run in both simulators must
// leave the same internal RAM, core SFRs and external RAM. Skipped when s51
// is not installed.
//
// The programs avoid what the two models deliberately treat differently:
// ports, timers and serial SFRs (s51 models them), MOVX @Ri with a non-zero
// P2 (s51 takes P2 as the high address byte; the prologue clears P2), the
// undefined opcode A5H and jumps with data-dependent targets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mcu/Disassembler.h"
#include "mcu/Simulator.h"
#include "support/ExternalPrograms.h"
#include "support/UcsimSession.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace wb51;

namespace {

namespace fs = std::filesystem;

constexpr uint16_t XDataCompared = 0x300;  // DPTR stays below 0200H plus a few INC DPTR

// Builds a random program whose every jump lands on the next instruction,
// so that the number of executed instructions is known in advance.
class TProgramGenerator {
 public:
  explicit TProgramGenerator(uint32_t seed) : Rng(seed) {}

  std::vector<uint8_t> Code;
  int Steps = 0;

  void Generate(int blocks) {
    Emit({0x75, 0xA0, 0x00});  // MOV P2,#00H: MOVX @Ri addresses the first 256 bytes in both models
    ++Steps;
    for (int k = 0; k < blocks; ++k) Block();
    Emit({0x80, 0xFE});  // SJMP $
  }

 private:
  std::mt19937 Rng;

  unsigned Random(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(Rng); }
  uint8_t Byte() { return static_cast<uint8_t>(Random(256)); }
  uint16_t Here() const { return static_cast<uint16_t>(Code.size()); }
  void Emit(std::initializer_list<uint8_t> bytes) { Code.insert(Code.end(), bytes); }

  // Internal RAM mostly, and the core SFRs without side effects in s51.
  // DPH stays out so that DPTR keeps within the compared XDATA range.
  uint8_t Direct() {
    static const uint8_t Sfrs[] = {sfr::ACC, sfr::B, sfr::PSW, sfr::SP, sfr::DPL};
    if (Random(4) == 0) return Sfrs[Random(std::size(Sfrs))];
    return static_cast<uint8_t>(Random(0x80));
  }
  // s51 does not switch register banks when RS0/RS1 change through a bit
  // instruction (SETB 0D3H writes R0 of the old bank), so PSW.3 and PSW.4
  // are left out; byte writes to PSW switch banks in both models.
  uint8_t Bit() {
    static const uint8_t Bytes[] = {sfr::ACC, sfr::B, sfr::PSW};
    if (Random(3) == 0) {
      uint8_t b;
      do b = static_cast<uint8_t>(Bytes[Random(std::size(Bytes))] + Random(8));
      while (b == 0xD3 || b == 0xD4);
      return b;
    }
    return static_cast<uint8_t>(Random(0x80));
  }

  static bool Excluded(uint8_t op) {
    if ((op & 0x0F) == 0x01) return true;  // AJMP/ACALL: generated as blocks
    switch (op) {
      case 0x02:
      case 0x12:
      case 0x22:
      case 0x32:  // LJMP, LCALL, RET, RETI: blocks
      case 0x73:  // JMP @A+DPTR: data-dependent target
      case 0xA5:  // undefined
        return true;
      default:
        return false;
    }
  }

  void Block() {
    const unsigned kind = Random(40);
    const uint16_t at = Here();
    if (kind == 0) {  // LCALL to a RET that returns to an SJMP over it
      Emit({0x12, static_cast<uint8_t>((at + 5) >> 8), static_cast<uint8_t>(at + 5), 0x80, 0x01,
            static_cast<uint8_t>(Random(2) ? 0x22 : 0x32)});
      Steps += 3;
    } else if (kind == 1) {  // the same with ACALL
      const uint16_t target = static_cast<uint16_t>(at + 4);
      Emit({static_cast<uint8_t>(0x11 | ((target >> 3) & 0xE0)), static_cast<uint8_t>(target), 0x80, 0x01, 0x22});
      Steps += 3;
    } else if (kind == 2) {  // LJMP / AJMP to the next instruction
      if (Random(2)) {
        const uint16_t next = static_cast<uint16_t>(at + 3);
        Emit({0x02, static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)});
      } else {
        const uint16_t next = static_cast<uint16_t>(at + 2);
        Emit({static_cast<uint8_t>(0x01 | ((next >> 3) & 0xE0)), static_cast<uint8_t>(next)});
      }
      ++Steps;
    } else {
      uint8_t op;
      do op = Byte();
      while (Excluded(op));
      Instruction(op);
      ++Steps;
      // s51 recomputes P only when ACC changes, so a byte or bit written
      // into PSW may leave a stale P there; ours keeps P equal to the parity
      // of ACC after every instruction. INC A / DEC A resynchronise s51.
      bool touchesPsw = false;
      for (size_t k = at + 1u; k < Code.size(); ++k) touchesPsw |= (Code[k] & 0xF8) == 0xD0;
      if (touchesPsw) {
        Emit({0x04, 0x14});
        Steps += 2;
      }
    }
  }

  void Instruction(uint8_t op) {
    const uint8_t rel0 = 0x00;  // every conditional jump lands on the next instruction
    Code.push_back(op);
    switch (op) {
      case 0x10:
      case 0x20:
      case 0x30:  // JBC/JB/JNB bit, rel
        Emit({Bit(), rel0});
        return;
      case 0x40:
      case 0x50:
      case 0x60:
      case 0x70:
      case 0x80:  // JC..SJMP rel
        Emit({rel0});
        return;
      case 0xB4:
      case 0xB6:
      case 0xB7:  // CJNE A/@Ri, #imm, rel
        Emit({Byte(), rel0});
        return;
      case 0xB5:
      case 0xD5:  // CJNE A, direct, rel / DJNZ direct, rel
        Emit({Direct(), rel0});
        return;
      case 0x72:
      case 0x82:
      case 0x92:
      case 0xA0:
      case 0xA2:
      case 0xB0:
      case 0xB2:
      case 0xC2:
      case 0xD2:
        Emit({Bit()});
        return;
      case 0x43:
      case 0x53:
      case 0x63:
      case 0x75:  // direct, #imm
        Emit({Direct(), Byte()});
        return;
      case 0x85:
        Emit({Direct(), Direct()});
        return;
      case 0xD0: {  // POP: s51 leaves POP SP without the final decrement; ours decrements after the store
        uint8_t d;
        do d = Direct();
        while (d == sfr::SP);
        Emit({d});
        return;
      }
      case 0x90:  // MOV DPTR: keep DPTR low
        Emit({static_cast<uint8_t>(Random(2)), Byte()});
        return;
      default:
        break;
    }
    if (op >= 0xB8 && op <= 0xBF) {
      Emit({Byte(), rel0});
      return;
    }  // CJNE Rn
    if (op >= 0xD8 && op <= 0xDF) {
      Emit({rel0});
      return;
    }  // DJNZ Rn
    const bool immediate = op == 0x24 || op == 0x34 || op == 0x44 || op == 0x54 || op == 0x64 || op == 0x74 ||
                           op == 0x94 || (op >= 0x76 && op <= 0x7F);
    if (InstructionLength[op] == 2) Code.push_back(immediate ? Byte() : Direct());
  }
};

// Runs the program in s51 and collects the final PC and the dump rows:
// 16 rows of internal RAM, 8 rows of SFRs, then the external RAM rows.
bool RunS51(const std::string& s51, const fs::path& dir, const std::vector<uint8_t>& code, int steps,
            test::TS51Dump& ref) {
  const fs::path hex = dir / "prog.ihx", script = dir / "cmds.txt";
  std::ofstream(hex) << test::IntelHexOf(code.data(), 0, static_cast<unsigned>(code.size() - 1));
  std::ofstream(script) << test::S51StepScript(hex.string(), static_cast<uint64_t>(steps), XDataCompared);
  std::string output;
  test::RunShell(test::S51Command(s51, script.string()), output);
  ref = test::ParseS51Dump(output);
  return ref.Rows.size() == 16 + 8 + XDataCompared / 16u;
}

}  // namespace

TEST(SimulatorUcsimTest, RandomProgramsMatchUcsim) {
  const std::string s51 = test::FindProgram("s51");
  if (s51.empty()) GTEST_SKIP() << "s51 (package sdcc-ucsim) not installed";
  const fs::path dir = fs::temp_directory_path() / ("wb51-ucsim-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  // WB51_UCSIM_PROGRAMS raises the number of random programs for a deeper run.
  uint32_t programs = 40;
  if (const char* n = std::getenv("WB51_UCSIM_PROGRAMS"))
    programs = static_cast<uint32_t>(std::strtoul(n, nullptr, 10));
  for (uint32_t seed = 1; seed <= programs; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    TProgramGenerator gen(seed);
    gen.Generate(250);
    ASSERT_LT(gen.Code.size(), 0x800u);  // ACALL/AJMP targets stay in the first 2K page

    test::TS51Dump ref;
    ASSERT_TRUE(RunS51(s51, dir, gen.Code, gen.Steps, ref)) << "s51 output not understood";

    auto cpu = std::make_unique<TCPU>();
    cpu->Sfr(sfr::SP) = 0x07;
    for (uint8_t port : {sfr::P0, sfr::P1, sfr::P2, sfr::P3}) cpu->Sfr(port) = 0xFF;
    std::copy(gen.Code.begin(), gen.Code.end(), cpu->Code);
    EXPECT_EQ(SimulateInstructions(*cpu, static_cast<uint64_t>(gen.Steps)), static_cast<uint64_t>(gen.Steps));
    EXPECT_EQ(cpu->PC, gen.Code.size() - 2);
    EXPECT_EQ(ref.Pc, cpu->PC);

    int mismatches = 0;
    auto compare = [&](const char* space, unsigned base, size_t firstRow, size_t rows, const uint8_t* ours,
                       bool (*wanted)(unsigned)) {
      for (size_t r = 0; r < rows; ++r)
        for (unsigned k = 0; k < 16; ++k) {
          const unsigned address = base + static_cast<unsigned>(r) * 16 + k;
          if (!wanted(address) || ref.Rows[firstRow + r][k] == ours[r * 16 + k] || ++mismatches > 6) continue;
          ADD_FAILURE() << space << " " << std::hex << address << ": ours " << int(ours[r * 16 + k]) << ", s51 "
                        << int(ref.Rows[firstRow + r][k]);
        }
    };
    compare("IRAM", 0, 0, 16, cpu->IRam, [](unsigned) { return true; });
    compare("SFR", 0x80, 16, 8, cpu->SFR, [](unsigned a) {
      return a == sfr::ACC || a == sfr::B || a == sfr::PSW || a == sfr::SP || a == sfr::DPL || a == sfr::DPH ||
             a == sfr::P2;
    });
    compare("XDATA", 0, 24, XDataCompared / 16, cpu->XData, [](unsigned) { return true; });
    if (mismatches) {
      std::ostringstream listing;
      for (uint16_t a = 0; a < gen.Code.size();) {
        TDisasmLine line = Disassemble(*cpu, a);
        listing << line.Text << "\n";
        a = line.Next;
      }
      ADD_FAILURE() << "program:\n" << listing.str();
      break;
    }
  }
  fs::remove_all(dir);
}
