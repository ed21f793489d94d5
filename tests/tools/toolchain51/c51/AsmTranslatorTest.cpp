// SDCC's assembler text in the A51 dialect: segments, spelling of numbers,
// operators and names, publics and typed externals, SDCC's start-up parts
// left out, vectors, and the debug labels turned into markers.
#include <gtest/gtest.h>

#include "AsmTranslator.h"

namespace wb51::c51 {
namespace {

// A module as SDCC writes it (trimmed): a global int, a bit, an sbit, an
// xdata array with initial values, an interrupt function and main calling
// an external function.
const char* const SdccText = R"(	.module demo
	.optsdcc -mmcs51 --model-small
	.globl _main
	.globl _isr
	.globl _ext
	.globl _ext_PARM_2
	.globl _P1
	.globl _LED
	.globl _count
	.globl _flag
	.globl _tab
	.area RSEG    (ABS,DATA)
	.org 0x0000
G$P1$0_0$0 == 0x0090
_P1	=	0x0090
G$LED$0_0$0 == 0x0090
_LED	=	0x0090
	.area REG_BANK_0	(REL,OVR,DATA)
	.ds 8
	.area REG_BANK_1	(REL,OVR,DATA)
	.ds 8
	.area DSEG    (DATA)
G$count$0_0$0==.
_count::
	.ds 2
	.area BSEG    (BIT)
G$flag$0_0$0==.
_flag::
	.ds 1
	.area XISEG   (XDATA)
G$tab$0_0$0==.
_tab::
	.ds 3
	.area HOME    (CODE)
__interrupt_vect:
	ljmp	__sdcc_gsinit_startup
	reti
	.ds	7
	ljmp	_isr
	.area GSINIT  (CODE)
	C$demo.c$3$1_0$1 ==.
	mov	_count,#0x28
	mov	(_count + 1),#0x02
	.area GSFINAL (CODE)
	ljmp	__sdcc_program_startup
	.area HOME    (CODE)
__sdcc_program_startup:
	ljmp	_main
	.area CSEG    (CODE)
	G$isr$0$0 ==.
	C$demo.c$5$0_0$2 ==.
_isr:
	ar7 = 0x0f
	push	ar7
	cpl	_flag
	pop	ar7
	XG$isr$0$0 ==.
	reti
	G$main$0$0 ==.
	C$demo.c$8$0_0$3 ==.
_main:
	ar7 = 0x07
	C$demo.c$9$1_0$4 ==.
	mov	_ext_PARM_2,#<_tab
	mov	r7,#(_tab >> 8)
	mov	dptr,#_tab
	add	a,#0xff
	jnb	_LED,00102$
	setb	_flag
00102$:
	lcall	_ext
	C$hdr.h$2$1_0$4 ==.
	sjmp	00102$
	XG$main$0$0 ==.
	ret
	.area CONST   (CODE)
_msg:
	.ascii "Hi"
	.db 0x00
	.area XINIT   (CODE)
__xinit__tab:
	.db #0x01, #0x02, #0x03
	.area CABS    (ABS,CODE)
)";

// The debug records SDCC writes beside it (.adb).
const char* const SdccDebug = R"(M:demo
F:G$isr$0_0$0({2}DF,SV:S),C,0,0,1,1,1
F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0
S:G$P1$0_0$0({1}SC:U),I,0,0
S:G$LED$0_0$0({1}SX:U),J,0,0
S:G$count$0_0$0({2}SI:S),E,0,0
S:G$flag$0_0$0({1}SB0$1:U),H,0,0
S:G$tab$0_0$0({3}DA3d,SC:U),F,0,0
S:G$ext$0_0$0({2}DF,SI:S),C,0,0
)";

class AsmTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_ = cdb::Parse(SdccDebug);
    TAsmInput in;
    in.ModuleName = "demo";
    in.CFileName = "demo.c";
    in.Debug = &debug_.Modules.at(0);
    out_ = TranslateSdccAsm(SdccText, in);
  }
  bool Has(const std::string& text) const { return out_.Source.find(text) != std::string::npos; }

  cdb::TFile debug_;
  TAsmOutput out_;
};

TEST_F(AsmTranslatorTest, SegmentsAndDefinitions) {
  EXPECT_TRUE(out_.Problems.empty());
  EXPECT_TRUE(Has("\tNAME\tdemo\n"));
  EXPECT_TRUE(Has("?PR?demo\tSEGMENT\tCODE\n"));
  EXPECT_TRUE(Has("?DT?demo\tSEGMENT\tDATA\n"));
  EXPECT_TRUE(Has("?BI?demo\tSEGMENT\tBIT\n"));
  EXPECT_TRUE(Has("?C_INITSEG\tSEGMENT\tCODE\n"));
  EXPECT_TRUE(Has("\tUSING\t1\n"));      // the bank of the interrupt function
  EXPECT_TRUE(Has("_P1\tDATA\t90H\n"));  // an SFR: a local name, no PUBLIC
  EXPECT_TRUE(Has("_LED\tBIT\t90H\n"));  // an SFR bit
  EXPECT_FALSE(Has("PUBLIC\t_P1"));
  EXPECT_TRUE(Has("_flag:\n\tDBIT\t1\n"));
  EXPECT_TRUE(Has("_count:\n\tDS\t2\n"));
}

TEST_F(AsmTranslatorTest, InstructionsInTheA51Spelling) {
  EXPECT_TRUE(Has("\tMOV\t_count,#28H\n"));
  EXPECT_TRUE(Has("\tMOV\t(_count+1),#2\n"));
  EXPECT_TRUE(Has("\tMOV\t_ext_PARM_2,#LOW(_tab)\n"));
  EXPECT_TRUE(Has("\tMOV\tR7,#HIGH(_tab)\n"));
  EXPECT_TRUE(Has("\tMOV\tDPTR,#_tab\n"));
  EXPECT_TRUE(Has("\tADD\tA,#0FFH\n"));
  EXPECT_TRUE(Has("?AR7\tSET\t0FH\n"));
  EXPECT_TRUE(Has("\tPUSH\t?AR7\n"));
  // A local label, defined and used in its scope.
  EXPECT_TRUE(Has("\tJNB\t_LED,?L7_00102\n"));
  EXPECT_TRUE(Has("?L7_00102:\n"));
  EXPECT_TRUE(Has("\tSJMP\t?L7_00102\n"));
  EXPECT_TRUE(Has("\tDB\t48H,69H\n"));  // .ascii "Hi"
  EXPECT_TRUE(Has("\tDB\t1,2,3\n"));
}

TEST_F(AsmTranslatorTest, PublicsExternalsAndStartUp) {
  EXPECT_TRUE(Has("\tPUBLIC\t_main\n"));
  EXPECT_TRUE(Has("\tPUBLIC\t_count\n"));
  EXPECT_TRUE(Has("\tPUBLIC\t_flag\n"));
  EXPECT_TRUE(Has("\tEXTRN\tCODE(_ext)\n"));
  EXPECT_TRUE(Has("\tEXTRN\tDATA(_ext_PARM_2)\n"));
  EXPECT_TRUE(Has("\tEXTRN\tCODE(?C_STARTUP)\n"));
  // SDCC's vector table and start-up jumps are not taken over ...
  EXPECT_FALSE(Has("__sdcc_gsinit_startup"));
  EXPECT_FALSE(Has("__sdcc_program_startup"));
  // ... the module with main jumps to our start-up code, the interrupt
  // function gets its vector.
  EXPECT_TRUE(out_.DefinesMain);
  EXPECT_TRUE(Has("\tCSEG\tAT\t0\n\tLJMP\t?C_STARTUP\n"));
  EXPECT_TRUE(Has("\tCSEG\tAT\t0BH\n\tLJMP\t_isr\n"));
  // The initial values of the xdata array are copied, the copy helper named.
  EXPECT_TRUE(Has("\tLCALL\t?C?XINIT\n"));
  EXPECT_TRUE(Has("\tMOV\tR7,#3\n"));
  EXPECT_TRUE(Has("?C_XIBEGIN:"));
  EXPECT_TRUE(Has("?C_XNBEGIN:"));
}

TEST_F(AsmTranslatorTest, DebugLabelsBecomeMarkers) {
  int lines = 0, begins = 0, ends = 0, symbols = 0;
  std::vector<int> cLines;
  for (const auto& [label, m] : out_.Markers) {
    EXPECT_EQ(label.rfind("?D", 0), 0u);
    EXPECT_TRUE(Has(label + ":\n")) << label;
    switch (m.Kind) {
      case TMarker::Line:
        ++lines;
        cLines.push_back(m.CLine);
        break;
      case TMarker::FuncBegin:
        ++begins;
        break;
      case TMarker::FuncEnd:
        ++ends;
        break;
      case TMarker::Symbol:
        ++symbols;
        break;
    }
  }
  std::sort(cLines.begin(), cLines.end());
  EXPECT_EQ(cLines, (std::vector<int>{3, 5, 8, 9}));  // not the header's line
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(symbols, 3);  // count, flag, tab
  ASSERT_EQ(out_.Absolutes.size(), 2u);
  EXPECT_EQ(out_.Absolutes[0].Key, "G$P1$0_0$0");
  EXPECT_EQ(out_.Absolutes[0].Value, 0x90u);
  // Every generated line knows the C line before it.
  EXPECT_EQ(out_.CLineOfLine.size(), static_cast<size_t>(std::count(out_.Source.begin(), out_.Source.end(), '\n')));
}

TEST(AsmTranslator, RegisterBankOfTheWholeModule) {
  TAsmInput in;
  in.ModuleName = "rb";
  in.RegisterBank = 2;
  TAsmOutput out = TranslateSdccAsm("\t.area CSEG (CODE)\n_f:\n\tar7 = 0x07\n\tpush ar7\n\tret\n", in);
  EXPECT_NE(out.Source.find("?AR7\tSET\t17H"), std::string::npos);  // R7 of bank 2
  EXPECT_NE(out.Source.find("\tUSING\t2\n"), std::string::npos);
}

TEST(AsmTranslator, WhatCannotBeTranslatedIsReported) {
  TAsmInput in;
  in.ModuleName = "bad";
  TAsmOutput out = TranslateSdccAsm("\t.area CSEG (CODE)\n\tmov a,#(1 +\n\t.even\n\t.weird 3\n\t.ds x\n", in);
  EXPECT_EQ(out.Problems.size(), 4u);
}

}  // namespace
}  // namespace wb51::c51

namespace wb51::c51 {
namespace {

TEST(AsmTranslator, NamesThatDifferOnlyInCase) {
  // A variable b beside the SFR B of reg51.h: C keeps them apart, A51 would
  // not. The SFR's local name gets a suffix; the public keeps its spelling.
  cdb::TFile debug = cdb::Parse("M:m\nS:G$B$0_0$0({1}SC:U),I,0,0\nS:G$b$0_0$0({1}SC:U),E,0,0\n");
  TAsmInput in;
  in.ModuleName = "m";
  in.Debug = &debug.Modules[0];
  TAsmOutput out = TranslateSdccAsm(
      "\t.globl _B\n\t.globl _b\n\t.area RSEG (ABS,DATA)\n_B\t=\t0x00f0\n\t.area DSEG (DATA)\n_b::\n\t.ds 1\n"
      "\t.area CSEG (CODE)\n_f:\n\tmov _b,_B\n\tret\n",
      in);
  EXPECT_TRUE(out.Problems.empty());
  EXPECT_NE(out.Source.find("_B?1\tDATA\t0F0H\n"), std::string::npos) << out.Source;
  EXPECT_NE(out.Source.find("\tMOV\t_b,_B?1\n"), std::string::npos) << out.Source;
  EXPECT_NE(out.Source.find("\tPUBLIC\t_b\n"), std::string::npos) << out.Source;

  // Two public names: reported, not guessed.
  TAsmInput plain;
  plain.ModuleName = "n";
  TAsmOutput clash = TranslateSdccAsm(
      "\t.globl _count\n\t.globl _Count\n\t.area DSEG (DATA)\n_count::\n\t.ds 1\n_Count::\n\t.ds 1\n", plain);
  ASSERT_EQ(clash.Problems.size(), 1u);
  EXPECT_NE(clash.Problems[0].find("differ only in letter case"), std::string::npos);
}

}  // namespace
}  // namespace wb51::c51
