// Differential test of the whole-machine simulator against ucsim's s51
// (package sdcc-ucsim) with its timers, interrupts and serial port: small
// programs in assembler (sdas8051) and C (SDCC) run in both, and registers,
// internal RAM, timer registers, cycle counts and the bytes sent on the
// serial line are compared. Skipped when s51, sdas8051 or sdcc is missing.
//
// Cases marked Timing are compared after every few instructions, cycle
// counts and timer registers included. The others run to their final loop
// and are compared there without timer registers and cycle counts, because
// s51 departs from the 8051 data sheet in the timing of what they use:
//  - s51 enters an interrupt right after the instruction in which its flag
//    was raised; the chip polls the flag in the following cycle, so a flag
//    raised in the last cycle of an instruction waits for one more.
//  - s51's hardware call to the vector takes one machine cycle; the chip's
//    LCALL takes two.
//  - s51 performs the write of a two-cycle instruction after its first
//    cycle, so MOV TL0,#data on a running timer ends one count higher and
//    MOV T2CON,#data starts timer 2 a cycle early; the data byte of such an
//    instruction is fetched only in its second cycle. The Timing programs
//    write running timers with one-cycle instructions.
//  - With timer 0 in mode 3, s51 keeps timer 1 under TR1; the chip runs it
//    unless timer 1 is in mode 3 itself. The programs put timer 1 in mode 3.
//  - s51 leaves a level-triggered IE1 set after the pin went high again, so
//    a handler that releases the line before RETI is entered once more; the
//    chip's flag follows the pin. The program clears IE1 as well.
//  - s51 clocks the serial port in modes 1 and 3 with timer 1 overflows / 16
//    whatever SMOD says; the chip divides by 32 when SMOD is 0. And s51 sets
//    TI after the whole frame; the chip at the beginning of the stop bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mcu/Disassembler.h"
#include "mcu/MachineSim.h"
#include "support/ExternalPrograms.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace wb51;

namespace {

namespace fs = std::filesystem;

std::string FindTool(const char* name) { return test::FindProgram(name); }

std::string Capture(const std::string& command) {
  std::string output;
  test::RunShell(command, output);
  return output;
}

bool ReadIntelHex(const fs::path& path, std::vector<uint8_t>& code) {
  std::ifstream in(path);
  if (!in) return false;
  code.assign(65536, 0);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != ':') continue;
    auto byte = [&](size_t at) { return static_cast<uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)); };
    if (line.size() < 11) return false;
    const unsigned n = byte(1), address = byte(3) << 8 | byte(5), type = byte(7);
    if (type == 1) break;
    if (type != 0 || line.size() < 11 + 2 * n) return false;
    for (unsigned k = 0; k < n; ++k) code[(address + k) & 0xFFFF] = byte(9 + 2 * k);
  }
  return true;
}

struct TCase {
  const char* Name;
  bool C;  // SDCC source, else sdas8051 assembler
  const char* Source;
  uint64_t Steps;    // instructions in all
  uint64_t Every;    // Timing: compare after every this many instructions
  bool Timing;       // compare cycles, TCON and the timer registers too
  uint8_t IRamFrom;  // internal RAM compared at the end (both included)
  uint8_t IRamTo;
  const char* Uart;                 // bytes the program sends, or null
  std::vector<uint8_t> Input = {};  // P3 input levels applied before the run (none: all released)
};

// Internal RAM, SFRs and the cycle count at one point of a run.
struct TSnapshot {
  int Pc = -1;
  uint64_t Cycles = 0;
  uint8_t IRam[256] = {};
  uint8_t Sfr[128] = {};
};

bool RunS51(const std::string& s51, const fs::path& dir, const TCase& c, std::vector<TSnapshot>& shots,
            std::string& uart) {
  const fs::path script = dir / "cmds.txt", out = dir / "uart.bin";
  fs::remove(out);
  const uint64_t every = c.Timing ? c.Every : c.Steps;
  {
    std::ofstream cmd(script);
    cmd << "set error non-classified off\nset error stack off\nset error stack_overflow off\n"
        << "fill rom 0 0xffff 0\nfill iram 0 0xff 0\nfill xram 0 0xffff 0\n"
        << "file \"" << (dir / "prog.ihx").string() << "\"\n";
    for (uint64_t done = 0; done < c.Steps; done += every)
      cmd << "step " << std::min(every, c.Steps - done) << "\ndump /h iram 0 0xff 16\ndump /h sfr 0x80 0xff 16\n";
    cmd << "quit\n";
  }
  const std::string output =
      Capture("'" + s51 + "' -t 8052 -b -q -S out='" + out.string() + "' -C '" + script.string() + "' </dev/null 2>&1");
  static const std::regex row("^0x[0-9a-f]+((?: [0-9a-f]{2}){16}) .*");
  static const std::regex stop("^Stop at 0x([0-9a-f]+): .* stepped ([0-9]+) ticks");
  std::istringstream in(output);
  uint64_t ticks = 0;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, stop)) {
      shots.emplace_back();
      shots.back().Pc = static_cast<int>(std::stoul(m[1].str(), nullptr, 16));
      ticks += std::stoull(m[2].str());
      shots.back().Cycles = ticks / 12;
      rows = 0;
    } else if (!shots.empty() && std::regex_match(line, m, row) && rows < 24) {
      std::istringstream bytes(m[1].str());
      uint8_t* dest = rows < 16 ? shots.back().IRam + rows * 16 : shots.back().Sfr + (rows - 16) * 16;
      for (unsigned v, k = 0; k < 16 && bytes >> std::hex >> v; ++k) dest[k] = static_cast<uint8_t>(v);
      ++rows;
    }
  }
  std::ifstream sent(out, std::ios::binary);
  uart.assign(std::istreambuf_iterator<char>(sent), std::istreambuf_iterator<char>());
  return shots.size() == (c.Steps + every - 1) / every;
}

bool Build(const TCase& c, const fs::path& dir, std::string& log) {
  const fs::path src = dir / (c.C ? "prog.c" : "prog.asm");
  std::ofstream(src) << c.Source;
  const std::string in = "cd '" + dir.string() + "' && ";
  if (c.C)
    log = Capture(in + "sdcc -mmcs51 prog.c 2>&1");
  else
    log = Capture(in + "sdas8051 -los prog.asm 2>&1 && sdld -i prog.ihx prog.rel 2>&1");
  return fs::exists(dir / "prog.ihx");
}

// The programs. Assembler sources start at 0000H; C programs use SDCC's
// start-up code. Every program ends in a loop the compared steps reach.
const TCase Cases[] = {
    {"timer0_mode0_poll", false, R"(
	.area CODE (ABS)
	.org 0
	mov tmod,#0x00		; timer 0, mode 0: 13 bits
	mov th0,#0xff
	mov tl0,#0x10
	setb tr0
1$:	jnb tf0,1$
	clr tf0
	inc r2
	mov a,tl0
	mov r3,th0
	cjne r2,#3,1$
	clr tr0
	sjmp .
)",
     160, 1, true, 0, 0xFF, nullptr},
    {"timer0_mode1_read_while_running", false, R"(
	.area CODE (ABS)
	.org 0
	mov tmod,#0x01
	mov th0,#0xff
	mov tl0,#0xc0
	setb tr0
1$:	mov a,tl0		; reads see the count at the start of the instruction
	mov r1,a
	mov 0x40,th0
	xch a,tl0
	inc tl0			; read-modify-write of a running timer
	mov r5,tcon
	jnb tf0,1$
	clr tr0
	sjmp .
)",
     120, 1, true, 0, 0xFF, nullptr},
    {"timer1_mode2_autoreload", false, R"(
	.area CODE (ABS)
	.org 0
	mov tmod,#0x20		; timer 1, mode 2: 8-bit auto-reload
	mov th1,#0xf0
	mov tl1,#0xfa
	setb tr1
1$:	jnb tf1,1$
	clr tf1
	inc r0
	mov r1,tl1
	cjne r0,#4,1$
	mov th1,#0x80		; a new reload value counts from the next overflow
2$:	jnb tf1,2$
	mov r7,tl1
	sjmp .
)",
     220, 1, true, 0, 0xFF, nullptr},
    {"timer0_mode3_split", false, R"(
	.area CODE (ABS)
	.org 0
	mov tmod,#0x33		; timer 0 mode 3: TL0 runs on TR0, TH0 on TR1; timer 1 held
	mov tl0,#0xf8
	mov th0,#0xf0
	setb tr0
	setb tr1
1$:	mov a,tcon
	anl a,#0xa0
	cjne a,#0xa0,1$		; until TF0 and TF1 are both set
	mov r2,tl0
	mov r3,th0
	clr tr1
	sjmp .
)",
     80, 1, true, 0, 0xFF, nullptr},
    {"timer2_autoreload_and_capture", false, R"(
	.area CODE (ABS)
	.org 0
	mov rcap2h,#0xff
	mov rcap2l,#0xe0
	mov th2,#0xff
	mov tl2,#0xf0
	setb tr2		; auto-reload from RCAP2
1$:	jnb tf2,1$
	mov r0,tl2
	mov r1,th2
	clr tf2
	mov a,#0x0d		; capture mode, EXEN2, running (a one-cycle write)
	mov t2con,a
	nop
	nop
	clr p1.1		; a falling edge on T2EX captures TH2:TL2
	mov r2,rcap2l
	mov r3,rcap2h
	mov r4,t2con
	setb p1.1
2$:	jnb tf2,2$
	sjmp .
)",
     100, 1, true, 0, 0xFF, nullptr},
    {"counter_t0_pin_and_gate", false, R"(
	.area CODE (ABS)
	.org 0
	mov tmod,#0x95		; timer 0 counter (mode 1); timer 1 mode 1 with GATE
	setb tr0
	setb tr1
	mov r7,#5
1$:	clr p3.4		; falling edges on T0 count
	setb p3.4
	djnz r7,1$
	mov r0,tl0
	clr p3.3		; INT1 low stops the gated timer 1
	mov r1,tl1
	nop
	nop
	mov r2,tl1
	setb p3.3
	clr ie1			; s51 keeps the level-triggered flag; the chip's follows the pin
	mov r3,tl1
	sjmp .
)",
     40, 1, true, 0, 0xFF, nullptr},
    {"cycles_of_every_kind", false, R"(
	.area CODE (ABS)
	.org 0
	mov sp,#0x60
	mov dptr,#0x0100
	mov r0,#0x30
	mov a,#3
	mov b,#7
	mul ab
	div ab
	movx @dptr,a
	movx a,@dptr
	movx @r0,a
	movc a,@a+dptr
	inc dptr
	push acc
	pop b
	mov 0x31,0x30
	mov 0x32,@r0
	mov @r0,0x31
	mov r3,0x32
	mov 0x33,r3
	orl 0x33,#0x0f
	anl c,0x00
	orl c,/0x01
	mov 0x02,c
	cpl 0x03
	da a
	xchd a,@r0
	cjne a,#0x10,1$
1$:	djnz r3,2$
2$:	acall 3$
	lcall 4$
	sjmp 5$
3$:	ret
4$:	reti
5$:	mov a,#0
	jmp @a+dptr
	.org 0x100
	sjmp .
)",
     45, 1, true, 0, 0xFF, nullptr},
    {"external_interrupts_edge_and_level", false, R"(
	.area CODE (ABS)
	.org 0
	ljmp main
	.org 0x03		; INT0, edge-triggered
	inc r2
	reti
	.org 0x13		; INT1, level-triggered: runs while the pin is low
	inc r3
	cjne r3,#4,9$
	setb p3.3		; the handler releases the line after four entries
	clr ie1
9$:	reti
	.org 0x40
main:	mov sp,#0xc0
	setb it0
	mov ie,#0x85
	mov r7,#3
1$:	clr p3.2
	nop
	nop
	setb p3.2
	nop
	nop
	djnz r7,1$
	clr p3.3
	mov r6,#20
2$:	djnz r6,2$
	clr ea
	sjmp .
)",
     200, 0, false, 0, 0xBF, nullptr},
    {"nested_priorities", false, R"(
	.area CODE (ABS)
	.org 0
	ljmp main
	.org 0x0b		; timer 0: low priority, long handler
	ljmp t0isr
	.org 0x1b		; timer 1: high priority, preempts timer 0's handler
	ljmp t1isr
	.org 0x40
main:	mov sp,#0xc0
	mov r0,#0x50		; log of entries
	mov tmod,#0x11
	mov th0,#0xff
	mov tl0,#0x00
	mov th1,#0xfe
	mov tl1,#0xe0
	setb pt1
	mov ie,#0x8a
	setb tr0
	setb tr1
1$:	cjne r0,#0x58,1$
	clr ea
	clr tr0
	clr tr1
	sjmp .
t0isr:	mov @r0,#0x0b		; entered timer 0
	inc r0
	mov th0,#0xfc
	mov r7,#200
2$:	djnz r7,2$		; long enough for timer 1 to overflow inside
	mov @r0,#0xeb		; left timer 0
	inc r0
	reti
t1isr:	mov @r0,#0x1b
	inc r0
	mov a,0x51		; the depth seen: timer 0's entry is logged below
	mov @r0,a
	inc r0
	mov th1,#0xf0
	clr tr1
	reti
)",
     1500, 0, false, 0, 0xBF, nullptr},
    {"uart_mode1_timer1_ti_polling", false, R"(
	.area CODE (ABS)
	.org 0
	mov sp,#0xc0
	mov tmod,#0x20		; timer 1 mode 2, 9600 baud at 11.0592 MHz
	mov th1,#0xfd
	mov tl1,#0xfd
	mov scon,#0x50		; mode 1, receiver on
	setb tr1
	mov dptr,#text
1$:	clr a
	movc a,@a+dptr
	jz 3$
	mov sbuf,a
2$:	jnb ti,2$
	clr ti
	inc dptr
	sjmp 1$
3$:	mov r7,scon
	sjmp .
text:	.ascii "Hello, 8051!"
	.db 13,10,0
)",
     12000, 0, false, 0, 0xBF, "Hello, 8051!\r\n"},
    {"uart_mode2_and_mode3_nine_bits", false, R"(
	.area CODE (ABS)
	.org 0
	mov sp,#0xc0
	mov scon,#0x88		; mode 2, TB8 set
	orl pcon,#0x80		; SMOD: 1/32 of the oscillator
	mov sbuf,#0x55
1$:	jnb ti,1$
	clr ti
	clr tb8
	mov sbuf,#0xaa
2$:	jnb ti,2$
	clr ti
	mov tmod,#0x20		; mode 3 on timer 1
	mov th1,#0xff
	mov tl1,#0xff
	setb tr1
	mov scon,#0xc8
	mov sbuf,#0x33
3$:	jnb ti,3$
	clr ti
	mov sbuf,#0x34
4$:	jnb ti,4$
	mov r7,scon
	sjmp .
)",
     3000, 0, false, 0, 0xBF, "\x55\xAA\x33\x34"},
    {"uart_mode1_timer2_baud_and_mode0", false, R"(
	.area CODE (ABS)
	.org 0
	mov sp,#0xc0
	mov rcap2h,#0xff		; timer 2 as baud-rate generator: 9600 baud
	mov rcap2l,#0xdc
	mov th2,#0xff
	mov tl2,#0xdc
	mov t2con,#0x34		; RCLK, TCLK, TR2
	mov scon,#0x40
	mov r7,#'a'
1$:	mov sbuf,r7
2$:	jnb ti,2$
	clr ti
	inc r7
	cjne r7,#'e',1$
	mov scon,#0x00		; mode 0: eight bits shifted out at one per cycle
	mov sbuf,#0x5a
3$:	jnb ti,3$
	mov r6,t2con
	sjmp .
)",
     6000, 0, false, 0, 0xBF, "abcd\x5A"},
    {"uart_interrupt_driven", false, R"(
	.area CODE (ABS)
	.org 0
	ljmp main
	.org 0x23
	jnb ti,9$
	clr ti
	inc r1
	mov a,@r1
	jz 9$
	mov sbuf,a
9$:	reti
	.org 0x40
main:	mov sp,#0xc0
	mov 0x30,#'O'
	mov 0x31,#'K'
	mov 0x32,#'!'
	mov 0x33,#0
	mov r1,#0x30
	mov tmod,#0x20
	mov th1,#0xff
	mov tl1,#0xff
	mov scon,#0x40
	setb tr1
	mov ie,#0x90
	mov sbuf,0x30
1$:	cjne r1,#0x33,1$
	clr ea
	sjmp .
)",
     4000, 0, false, 0, 0xBF, "OK!"},
    {"c_timer0_interrupt_counter", true, R"(
#include <8052.h>
__idata __at(0xF0) volatile unsigned char ticks;
__idata __at(0xF1) volatile unsigned char seen;
void timer0(void) __interrupt(1) { TH0 = 0xFE; TL0 = 0x00; ticks++; P1 ^= 1; }
void main(void) {
  ticks = 0;
  TMOD = 0x01; TH0 = 0xFE; TL0 = 0x00;
  ET0 = 1; EA = 1; TR0 = 1;
  while (ticks < 6) ;
  EA = 0; TR0 = 0;
  seen = P1;
  for (;;) ;
}
)",
     20000, 0, false, 0xF0, 0xFF, nullptr},
    {"c_uart_putchar", true, R"(
#include <8052.h>
__idata __at(0xF0) volatile unsigned char sent;
static void put(char c) { SBUF = c; while (!TI) ; TI = 0; sent++; }
void main(void) {
  const char* s = "C51 says hi\n";
  TMOD = 0x20; TH1 = 0xFA; TL1 = 0xFA; PCON |= 0x80; SCON = 0x50; TR1 = 1;
  sent = 0;
  while (*s) put(*s++);
  for (;;) ;
}
)",
     40000, 0, false, 0xF0, 0xF0, "C51 says hi\n"},
    {"c_timer2_interrupt", true, R"(
#include <8052.h>
__idata __at(0xF0) volatile unsigned char count;
void timer2(void) __interrupt(5) { TF2 = 0; count++; }
void main(void) {
  count = 0;
  RCAP2H = 0xFF; RCAP2L = 0x00; TH2 = 0xFF; TL2 = 0x00;
  ET2 = 1; EA = 1; TR2 = 1;
  while (count < 4) ;
  EA = 0; TR2 = 0;
  for (;;) ;
}
)",
     20000, 0, false, 0xF0, 0xF0, nullptr},
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class MachineSimUcsimTest : public ::testing::TestWithParam<TCase> {};

TEST_P(MachineSimUcsimTest, MatchesUcsim) {
  const TCase& c = GetParam();
  const std::string s51 = FindTool("s51");
  if (s51.empty() || FindTool(c.C ? "sdcc" : "sdas8051").empty()) GTEST_SKIP() << "s51, sdas8051 or sdcc not installed";
  const fs::path dir = fs::temp_directory_path() / ("wb51-machine-" + std::to_string(::getpid()) + "-" + c.Name);
  fs::create_directories(dir);
  std::string log;
  ASSERT_TRUE(Build(c, dir, log)) << log;

  std::vector<TSnapshot> ref;
  std::string refUart;
  ASSERT_TRUE(RunS51(s51, dir, c, ref, refUart)) << "s51 output not understood";

  auto cpu = std::make_unique<TCPU>();
  std::vector<uint8_t> code;
  ASSERT_TRUE(ReadIntelHex(dir / "prog.ihx", code));
  std::copy(code.begin(), code.end(), cpu->Code);
  TMachineSim sim(*cpu);
  sim.Reset();
  cpu->PC = 0;
  std::string uart;

  const uint64_t every = c.Timing ? c.Every : c.Steps;
  uint64_t done = 0;
  for (const TSnapshot& r : ref) {
    const uint64_t n = std::min(every, c.Steps - done);
    ASSERT_EQ(sim.Run(n), n);
    done += n;
    for (const TUartFrame& f : sim.TakeUartOutput()) uart += static_cast<char>(f.Value & 0xFF);
    SCOPED_TRACE(::testing::Message() << "after " << done << " instructions");
    int mismatches = 0;
    auto check = [&](const char* what, unsigned address, unsigned ours, unsigned theirs) {
      if (ours != theirs && ++mismatches <= 6)
        ADD_FAILURE() << what << " " << std::hex << address << ": ours " << ours << ", s51 " << theirs;
    };
    check("PC", 0, cpu->PC, static_cast<unsigned>(r.Pc));
    if (c.Timing) check("cycles", 0, static_cast<unsigned>(sim.Cycles()), static_cast<unsigned>(r.Cycles));
    const unsigned from = c.Timing ? 0 : c.IRamFrom, to = c.Timing ? 0xFF : c.IRamTo;
    for (unsigned a = from; a <= to; ++a) check("IRAM", a, cpu->IRam[a], r.IRam[a]);
    static const uint8_t Always[] = {sfr::ACC, sfr::B,  sfr::SP, sfr::DPL,  sfr::DPH,  sfr::P0,     sfr::P1,    sfr::P2,
                                     sfr::P3,  sfr::IE, sfr::IP, sfr::TMOD, sfr::SCON, sfr::RCAP2L, sfr::RCAP2H};
    static const uint8_t Timers[] = {sfr::TCON, sfr::TL0, sfr::TH0, sfr::TL1, sfr::TH1, sfr::T2CON, sfr::TL2, sfr::TH2};
    for (uint8_t a : Always) check("SFR", a, cpu->Sfr(a), r.Sfr[a & 0x7F]);
    if (c.Timing)
      for (uint8_t a : Timers) check("SFR", a, cpu->Sfr(a), r.Sfr[a & 0x7F]);
    // s51 recomputes the parity flag only when ACC changes.
    check("PSW", sfr::PSW, cpu->Sfr(sfr::PSW) & 0xFE, r.Sfr[sfr::PSW & 0x7F] & 0xFE);
    if (mismatches) {
      std::ostringstream listing;
      for (uint16_t a = 0; a < 0x40;) {
        const TDisasmLine line = Disassemble(*cpu, a);
        listing << line.Text << "\n";
        a = line.Next;
      }
      FAIL() << "program start:\n" << listing.str();
    }
  }
  EXPECT_EQ(uart, refUart);
  if (c.Uart) {
    EXPECT_EQ(uart, c.Uart);
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, MachineSimUcsimTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

}  // namespace
