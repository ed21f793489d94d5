// Instruction encoding: every form of the instruction table in several
// operand variants, compared byte for byte with as31 (Debian package
// as31), which accepts the same instructions; and a table of encodings
// checked by hand for the forms whose operand order or bit packing is easy
// to get wrong.
#include <map>

#include "ToolchainSupport.h"
#include "a51/InstructionTable.h"

namespace wb51::test {
namespace {

using a51::TOpPat;

// Operand variants of one operand kind; rel and addr operands name labels
// that the generator puts around the line.
std::vector<std::string> Variants(TOpPat p) {
  switch (p) {
    case TOpPat::A:
      return {"A"};
    case TOpPat::AB:
      return {"AB"};
    case TOpPat::C:
      return {"C"};
    case TOpPat::DPTR:
      return {"DPTR"};
    case TOpPat::AtDPTR:
      return {"@DPTR"};
    case TOpPat::AtADPTR:
      return {"@A+DPTR"};
    case TOpPat::AtAPC:
      return {"@A+PC"};
    case TOpPat::Rn:
      return {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    case TOpPat::AtRi:
      return {"@R0", "@R1"};
    case TOpPat::Imm8:
      return {"#0", "#5AH", "#0FFH", "#11001B"};
    case TOpPat::Imm16:
      return {"#0", "#1234H", "#0FFFFH"};
    case TOpPat::Direct:
      return {"0", "30H", "7FH", "0E0H", "0F0H"};
    case TOpPat::Bit:
      return {"0", "7FH", "0E7H", "0D5H"};
    case TOpPat::NotBit:
      return {"/22H", "/0D7H"};
    case TOpPat::Rel:
      return {"BACK", "AHEAD"};
    case TOpPat::Addr11:
    case TOpPat::Addr16:
      return {"BACK", "AHEAD"};
    case TOpPat::None:
      break;
  }
  return {};
}

// One program per chunk of forms, small enough that every AJMP/ACALL
// target stays in its 2 KB block.
std::vector<std::string> Corpus(size_t& lines) {
  std::vector<std::string> programs;
  std::string text;
  int label = 0;
  lines = 0;
  auto flush = [&] {
    if (text.empty()) return;
    programs.push_back("\tORG 0\n" + text + "\tEND\n");
    text.clear();
  };
  for (const a51::TForm& f : a51::AllForms()) {
    std::vector<std::vector<std::string>> combos{{}};
    for (TOpPat p : f.Ops) {
      if (p == TOpPat::None) break;
      std::vector<std::vector<std::string>> next;
      for (const auto& c : combos)
        for (const std::string& v : Variants(p)) {
          auto d = c;
          d.push_back(v);
          next.push_back(d);
        }
      combos = next;
    }
    for (const auto& ops : combos) {
      ++label;
      const std::string back = "B" + std::to_string(label), ahead = "F" + std::to_string(label);
      std::string line = std::string("\t") + f.Mnemonic;
      for (size_t k = 0; k < ops.size(); ++k) {
        std::string op = ops[k] == "BACK" ? back : ops[k] == "AHEAD" ? ahead : ops[k];
        line += (k ? "," : " ") + op;
      }
      text += back + ":\tNOP\n" + line + "\n" + ahead + ":\tNOP\n";
      ++lines;
    }
    if (text.size() > 6000) flush();
  }
  flush();
  return programs;
}

TEST(A51EncodingTest, EveryFormMatchesAs31) {
  const std::string as31 = FindProgram("as31");
  if (as31.empty()) GTEST_SKIP() << "as31 not installed";
  size_t lines = 0;
  const std::vector<std::string> programs = Corpus(lines);
  EXPECT_GT(lines, 400u);
  TScratchDir dir("as31");
  size_t compared = 0;
  for (size_t p = 0; p < programs.size(); ++p) {
    SCOPED_TRACE("program " + std::to_string(p));
    a51::TAsmResult ours = AssembleText(programs[p]);
    ASSERT_EQ(ours.Errors, 0) << Join(Diagnostics(ours));
    ASSERT_TRUE(ours.Object);
    const std::vector<int> image = AbsoluteImage(*ours.Object);

    // as31 spells ORG as .org and has no END.
    std::string theirText = programs[p];
    theirText.replace(theirText.find("\tORG 0\n"), 7, "\t.org 0\n");
    theirText.erase(theirText.rfind("\tEND\n"));
    dir.Write("p.asm", theirText);
    std::string output;
    ASSERT_EQ(RunShell("cd '" + dir.Path.string() + "' && '" + as31 + "' -Fbin p.asm", output), 0) << output;
    const std::string theirs = dir.Read("p.bin");
    ASSERT_FALSE(theirs.empty());
    size_t end = 0;
    for (size_t a = 0; a < image.size(); ++a)
      if (image[a] >= 0) end = a + 1;
    ASSERT_EQ(end, theirs.size());
    for (size_t a = 0; a < end; ++a) {
      if (image[a] == static_cast<uint8_t>(theirs[a])) continue;
      // Name the line of the first difference.
      std::string where;
      for (size_t i = 0; i < ours.Lines.size(); ++i)
        if (ours.Lines[i].HasAddress && ours.Lines[i].Address <= a &&
            a < ours.Lines[i].Address + ours.Lines[i].Bytes.size())
          where = a51::SplitSourceLines(programs[p])[i];
      FAIL() << "byte " << a << " of '" << where << "': ours " << image[a] << ", as31 "
             << int(static_cast<uint8_t>(theirs[a]));
    }
    compared += end;
  }
  std::printf("as31 comparison: %zu instruction lines, %zu bytes in %zu programs\n", lines, compared, programs.size());
}

// Encodings checked by hand against the 8051 instruction set.
TEST(A51EncodingTest, OperandOrderAndBitPacking) {
  struct Case {
    const char* line;
    std::vector<int> bytes;
  } cases[] = {
      {"MOV 30H,31H", {0x85, 0x31, 0x30}},   // source first
      {"MOV 30H,#12H", {0x75, 0x30, 0x12}},  // address, then data
      {"ANL 20H,#0FH", {0x53, 0x20, 0x0F}},
      {"MOV DPTR,#1234H", {0x90, 0x12, 0x34}},  // high byte first
      {"LJMP 1234H", {0x02, 0x12, 0x34}},
      {"AJMP 0734H", {0xE1, 0x34}},  // A10..A8 in the opcode's top bits
      {"ACALL 0100H", {0x31, 0x00}},
      {"CJNE A,#5,$", {0xB4, 0x05, 0xFD}},  // relative to the next instruction
      {"DJNZ R3,$", {0xDB, 0xFE}},
      {"DJNZ 40H,$", {0xD5, 0x40, 0xFD}},
      {"JBC 20H.0,$", {0x10, 0x00, 0xFD}},  // byte 20H bit 0 is bit address 00H
      {"SETB ACC.7", {0xD2, 0xE7}},
      {"CLR P1.0", {0xC2, 0x90}},
      {"MOV C,P3.2", {0xA2, 0xB2}},
      {"ORL C,/TR0", {0xA0, 0x8C}},
      {"MOV A,#-1", {0x74, 0xFF}},  // negative data as two's complement
      {"MOV A,#'A'", {0x74, 0x41}},
      {"PUSH ACC", {0xC0, 0xE0}},
      {"POP PSW", {0xD0, 0xD0}},
      {"MOV A,AR7", {0xE5, 0x07}},
      {"JMP @A+DPTR", {0x73}},
      {"MOVX @DPTR,A", {0xF0}},
      {"XCHD A,@R1", {0xD7}},
      {"INC DPTR", {0xA3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    a51::TAsmResult r = AssembleText(std::string("\tORG 200H\n\t") + c.line + "\n\tEND\n");
    ASSERT_EQ(r.Errors, 0) << Join(Diagnostics(r));
    std::vector<int> image = AbsoluteImage(*r.Object);
    std::vector<int> got(image.begin() + 0x200, image.begin() + 0x200 + static_cast<long>(c.bytes.size()));
    EXPECT_EQ(got, c.bytes);
    EXPECT_EQ(image[0x200 + c.bytes.size()], -1);
  }
}

// JMP and CALL choose the short form only for a target already known to be
// in reach; otherwise the long one, so that both passes agree.
TEST(A51EncodingTest, GenericJumpAndCallPickTheirForm) {
  a51::TAsmResult r = AssembleText(
      "\tORG 0\n"
      "BACK:\tNOP\n"
      "\tJMP BACK\n"    // 0001: SJMP
      "\tCALL BACK\n"   // 0003: ACALL
      "\tJMP AHEAD\n"   // 0005: LJMP (forward)
      "\tCALL AHEAD\n"  // 0008: LCALL (forward)
      "AHEAD:\tNOP\n"   // 000B
      "\tORG 900H\n"
      "\tCALL BACK\n"  // other 2 KB block: LCALL
      "\tEND\n");
  ASSERT_EQ(r.Errors, 0) << Join(Diagnostics(r));
  std::vector<int> image = AbsoluteImage(*r.Object);
  EXPECT_EQ(std::vector<int>(image.begin() + 1, image.begin() + 12),
            (std::vector<int>{0x80, 0xFD, 0x11, 0x00, 0x02, 0x00, 0x0B, 0x12, 0x00, 0x0B, 0x00}));
  EXPECT_EQ(std::vector<int>(image.begin() + 0x900, image.begin() + 0x903), (std::vector<int>{0x12, 0x00, 0x00}));
}

}  // namespace
}  // namespace wb51::test
