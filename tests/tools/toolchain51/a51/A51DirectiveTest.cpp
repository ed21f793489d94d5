// Directives, numbers, operators and symbols of the assembler dialect: each
// case assembles a few lines at 0100H and checks the bytes there.
#include "ToolchainSupport.h"

namespace wb51::test {
namespace {

// One table row: the name shown in the failure trace, the lines to assemble, and the exact bytes
// expected from address 0100H onward.
struct TBytesCase {
  const char* name;
  const char* source;  // assembled after "ORG 100H"
  std::vector<int> bytes;
};

// Assembles the case after "ORG 100H" with an END appended, then compares the absolute image from
// 0100H. Because AbsoluteImage marks unwritten addresses with -1, the final check catches output
// running past the expected bytes. For example, "\tDB 1" must give image[0x100] == 1 and
// image[0x101] == -1.
void CheckBytes(const TBytesCase& c) {
  SCOPED_TRACE(c.name);
  a51::TAsmResult r = AssembleText(std::string("\tORG 100H\n") + c.source + "\n\tEND\n");
  ASSERT_EQ(r.Errors, 0) << Join(Diagnostics(r));
  ASSERT_TRUE(r.Object);
  std::vector<int> image = AbsoluteImage(*r.Object);
  std::vector<int> got(image.begin() + 0x100, image.begin() + 0x100 + static_cast<long>(c.bytes.size()));
  EXPECT_EQ(got, c.bytes);
  EXPECT_EQ(image[0x100 + c.bytes.size()], -1) << "more bytes than expected";
}

// Character constants in DW fill the low byte first: 'A' becomes 00 41. The $ symbol is the
// address where the statement starts, so DW $,$+2 at 0100H gives 01 00 01 02.
TEST(A51DirectiveTest, NumberForms) {
  const TBytesCase cases[] = {
      {"decimal", "\tDB 10, 10D, 255", {10, 10, 255}},
      {"hexadecimal", "\tDB 0AH, 0ffh, 7Fh", {0x0A, 0xFF, 0x7F}},
      {"binary", "\tDB 1010B, 11111111b", {0x0A, 0xFF}},
      {"octal", "\tDB 12O, 17Q, 377q", {10, 15, 255}},
      {"characters", "\tDW 'A', 'AB'", {0x00, 0x41, 0x41, 0x42}},
      {"location counter: the statement's start", "\tDW $, $+2", {0x01, 0x00, 0x01, 0x02}},
  };
  for (const TBytesCase& c : cases) CheckBytes(c);
}

TEST(A51DirectiveTest, OperatorsAndPrecedence) {
  // Values are reduced to 16 bits. So 7-9 gives 0FFFEH, and 1 SHL 16 gives 0. A true comparison is
  // 0FFFFH, which is why NOT 1 EQ 2 is NOT 0, i.e. 0FFFFH. A bit selector gives the bit address:
  // 20H.0 is 00H, 2FH.7 is 7FH, ACC.7 is 0E7H and P1.3 is 93H.
  const TBytesCase cases[] = {
      {"arithmetic", "\tDW 7+5, 7-9, 6*7, 100/7, 100 MOD 7", {0, 12, 0xFF, 0xFE, 0, 42, 0, 14, 0, 2}},
      {"shifts", "\tDW 3 SHL 4, 8000H SHR 15, 1 SHL 16", {0, 0x30, 0, 1, 0, 0}},
      {"logic", "\tDW 0F0H AND 3CH, 0F0H OR 0FH, 0FFH XOR 0AAH, NOT 0", {0, 0x30, 0, 0xFF, 0, 0x55, 0xFF, 0xFF}},
      {"high low", "\tDB HIGH 1234H, LOW 1234H, HIGH(1234H)+1", {0x12, 0x34, 0x13}},
      {"comparison words",
       "\tDW 5 EQ 5, 5 NE 5, 4 LT 5, 5 LE 5, 4 GT 5, 4 GE 5",
       {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"comparison signs",
       "\tDW 5 = 5, 5 <> 5, 4 < 5, 5 <= 5, 4 > 5, 4 >= 5",
       {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"multiplication before addition", "\tDB 2+3*4, (2+3)*4", {14, 20}},
      {"AND before OR", "\tDB 1 OR 2 AND 0", {1}},
      {"comparison before NOT", "\tDW NOT 1 EQ 2", {0xFF, 0xFF}},
      {"unary minus", "\tDB -1, -(-3), 10+-2", {0xFF, 3, 8}},
      {"bit selector", "\tDB ACC.7, 20H.0, 2FH.7, P1.3", {0xE7, 0x00, 0x7F, 0x93}},
  };
  for (const TBytesCase& c : cases) CheckBytes(c);
}

TEST(A51DirectiveTest, DataAndReservation) {
  // In the DS cases, CheckBytes only proves that the gap stays unwritten: the byte after the
  // expected ones must be -1. The code after the loop then checks the byte placed after the gap.
  const TBytesCase cases[] = {
      {"DB strings", "\tDB 'It''s', \"a\"\"b\", 0", {'I', 't', '\'', 's', 'a', '"', 'b', 0}},
      {"DW high byte first", "\tDW 1234H, 0FFFFH", {0x12, 0x34, 0xFF, 0xFF}},
      {"DS leaves a gap", "\tDB 1\n\tDS 2\nX:\tDB LOW X", {1}},
      {"label after DS", "\tDS 3\nX:\tDB LOW X", {}},
  };
  for (const TBytesCase& c : cases) CheckBytes(c);
  // The first DB fills 0100H and DS 2 skips 0101H and 0102H. So X lands at 0103H, and DB LOW X
  // stores 03 there.
  a51::TAsmResult r = AssembleText("\tORG 100H\n\tDB 1\n\tDS 2\nX:\tDB LOW X\n\tEND\n");
  std::vector<int> image = AbsoluteImage(*r.Object);
  EXPECT_EQ(image[0x101], -1);
  EXPECT_EQ(image[0x103], 0x03);
}

TEST(A51DirectiveTest, SymbolDefinitions) {
  // The expected bytes below are worked out as follows. MOV R5,#3 is 7D 03, and DJNZ R5,$ is DD
  // with offset -2 (FE). Under USING 2, AR3 is 2*8+3 = 13H. In the case test, SJMP LOOP at 0101H
  // jumps back to 0100H, giving 0100H-0103H = -3 (FD). The second SJMP at 0103H gives -5 (FB).
  const TBytesCase cases[] = {
      {"EQU and SET", "N\tEQU 5\nM\tSET 1\n\tDB N, M\nM\tSET M+1\n\tDB M", {5, 1, 2}},
      {"EQU of an expression and forward", "A2\tEQU B2*2\nB2\tEQU 3\n\tDB A2", {6}},
      {"register symbol", "CNT\tEQU R5\n\tMOV CNT,#3\n\tDJNZ CNT,$", {0x7D, 0x03, 0xDD, 0xFE}},
      {"DATA IDATA XDATA",
       "V\tDATA 30H\nI\tIDATA 90H\nXV\tXDATA 1234H\n\tMOV A,V\n\tMOV R0,#I\n\tMOV DPTR,#XV",
       {0xE5, 0x30, 0x78, 0x90, 0x90, 0x12, 0x34}},
      {"BIT and CODE", "F\tBIT 21H.2\nENTRY\tCODE 0800H\n\tSETB F\n\tLJMP ENTRY", {0xD2, 0x0A, 0x02, 0x08, 0x00}},
      {"USING selects AR0-AR7", "\tUSING 2\n\tPUSH AR3\n\tUSING 0\n\tPUSH AR3", {0xC0, 0x13, 0xC0, 0x03}},
      {"own definition hides a built-in name", "P1\tDATA 91H\n\tMOV P1,A\n\tMOV P2,A", {0xF5, 0x91, 0xF5, 0xA0}},
      {"names ignore case", "Loop:\tNOP\n\tSJMP LOOP\n\tsjmp loop", {0x00, 0x80, 0xFD, 0x80, 0xFB}},
      {"lines after END are not assembled", "\tNOP\n\tEND\n\tNOP", {0x00}},
  };
  for (const TBytesCase& c : cases) CheckBytes(c);
}

TEST(A51DirectiveTest, AbsoluteSegments) {
  // Labels take consecutive addresses inside each AT segment. V is at 30H and W at 32H, so V+1 is
  // 31H. XC follows four bytes at 2000H, giving 2004H. In BSEG AT 10H, F1 is bit 10H and F2 is bit
  // 11H.
  const TBytesCase cases[] = {
      {"DSEG", "\tDSEG AT 30H\nV:\tDS 2\nW:\tDS 1\n\tCSEG\n\tMOV A,W\n\tMOV A,V+1", {0xE5, 0x32, 0xE5, 0x31}},
      {"ISEG", "\tISEG AT 80H\nBUF:\tDS 16\n\tCSEG\n\tMOV R0,#BUF", {0x78, 0x80}},
      {"XSEG", "\tXSEG AT 2000H\nXB:\tDS 4\nXC:\tDS 1\n\tCSEG\n\tMOV DPTR,#XC", {0x90, 0x20, 0x04}},
      {"BSEG", "\tBSEG AT 10H\nF1:\tDBIT 1\nF2:\tDBIT 2\n\tCSEG\n\tSETB F2", {0xD2, 0x11}},
      {"CSEG AT", "\tCSEG AT 100H\n\tNOP", {0x00}},
  };
  for (const TBytesCase& c : cases) CheckBytes(c);
}

TEST(A51DirectiveTest, ControlsAndModuleName) {
  // P1 is declared while $NOMOD51 is in force and $MOD51 follows; the test expects neither an
  // error nor a warning from this. The second assembly shows that $NOMOD51 alone removes built-in
  // names such as SBUF.
  a51::TAsmResult r = AssembleText(
      "$TITLE(lab) PAGELENGTH(60)\n$NOMOD51\nP1\tDATA 90H\n$MOD51\n\tNAME LAB1\n\tORG 0\n\tMOV A,SBUF\n\tEND\n");
  ASSERT_EQ(r.Errors, 0) << Join(Diagnostics(r));
  EXPECT_EQ(r.ModuleName, "LAB1");
  EXPECT_EQ(r.Object->Name, "LAB1");
  EXPECT_EQ(r.Warnings, 0);

  r = AssembleText("$NOMOD51\n\tMOV A,SBUF\n\tEND\n");
  EXPECT_EQ(Diagnostics(r), std::vector<std::string>{"2: UNDEFINED SYMBOL: SBUF"});
}

// Relocatable segments, publics and externals become the object's segment
// definitions, fixups and symbol records.
TEST(A51DirectiveTest, RelocatableObject) {
  // SJMP START sits at 0007H, so its offset is 0000H-0009H = -9 (F7). It needs no fixup because
  // the target is in the same segment.
  a51::TAsmResult r = AssembleText(
      "\tEXTRN CODE(FAR), DATA(CNT), BIT(FLAG)\n"
      "\tPUBLIC START, VAR\n"
      "PROG\tSEGMENT CODE\n"
      "VARS\tSEGMENT DATA\n"
      "\tRSEG VARS\n"
      "VAR:\tDS 2\n"
      "\tRSEG PROG\n"
      "START:\tMOV A,VAR+1\n"   // 0000 E5 01 (BYTE fixup on VARS + 1)
      "\tLCALL FAR\n"           // 0002 12 00 00 (WORD fixup on external 0)
      "\tSETB FLAG\n"           // 0005 D2 00 (BIT fixup on external 2)
      "\tSJMP START\n"          // 0007 80 F7 (same segment: no fixup)
      "\tMOV R0,#HIGH START\n"  // 0009 78 00 (HIGH fixup on PROG)
      "\tEND\n",
      [] {
        a51::TAsmOptions o;
        o.Debug = true;
        return o;
      }());
  ASSERT_EQ(r.Errors, 0) << Join(Diagnostics(r));
  const omf51::TObjectModule& m = *r.Object;
  ASSERT_EQ(m.Segments.size(), 2u);
  EXPECT_EQ(m.Segments[0].Name, "PROG");
  // 2+3+2+2+2 instruction bytes give 11.
  EXPECT_EQ(m.Segments[0].Size, 11u);
  EXPECT_EQ(m.Segments[1].Name, "VARS");
  EXPECT_EQ(m.Segments[1].Type, omf51::SpaceData);
  EXPECT_EQ(m.Segments[1].Size, 2u);
  ASSERT_EQ(m.Externs.size(), 3u);
  EXPECT_EQ(m.Externs[2].Name, "FLAG");
  EXPECT_EQ(m.Externs[2].Space, omf51::SpaceBit);
  ASSERT_EQ(m.Publics.size(), 2u);
  EXPECT_EQ(m.Publics[0].Name, "START");
  EXPECT_EQ(m.Publics[0].SegId, m.Segments[0].Id);
  EXPECT_EQ(m.Publics[1].Name, "VAR");
  EXPECT_EQ(m.Publics[1].Type, omf51::dtype::Byte);

  // Keeps the last content record found in the body.
  const omf51::TBodyItem* content = nullptr;
  for (const omf51::TBodyItem& item : m.Body)
    if (item.Kind == omf51::TBodyItem::Content) content = &item;
  ASSERT_TRUE(content);
  EXPECT_EQ(content->Bytes, std::string("\xE5\x01\x12\x00\x00\xD2\x00\x80\xF7\x78\x00", 11));
  ASSERT_EQ(content->Fixups.size(), 4u);
  // RefLoc is the offset, within the segment, of the byte being patched. That is why each fixup
  // points one past its instruction's start: 1, 3, 6 and 10.
  auto fixup = [&](size_t k, uint16_t at, omf51::TRefType ref, omf51::TIdBlock block, uint8_t id, uint16_t offset) {
    SCOPED_TRACE(k);
    EXPECT_EQ(content->Fixups[k].RefLoc, at);
    EXPECT_EQ(content->Fixups[k].Ref, ref);
    EXPECT_EQ(content->Fixups[k].Block, block);
    EXPECT_EQ(content->Fixups[k].Id, id);
    EXPECT_EQ(content->Fixups[k].Offset, offset);
  };
  fixup(0, 1, omf51::RefByte, omf51::IdSegment, m.Segments[1].Id, 1);
  // External ids follow the EXTRN order: FAR is 0, CNT is 1 and FLAG is 2.
  fixup(1, 3, omf51::RefWord, omf51::IdExternal, 0, 0);
  fixup(2, 6, omf51::RefBit, omf51::IdExternal, 2, 0);
  fixup(3, 10, omf51::RefHigh, omf51::IdSegment, m.Segments[0].Id, 0);
}

}  // namespace
}  // namespace wb51::test
