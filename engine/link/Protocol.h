#pragma once
// The emulator's serial command protocol: command bytes, payload and reply
// sizes, the stop record, the resume block templates and the context
// register map. Shared by the host side (TPort) and the emulator stand-in.
#include <array>
#include <cstddef>
#include <cstdint>

namespace wb51::proto {

enum TCommand : uint8_t {
  CmdReadState = 0,
  CmdResume = 1,
  CmdGo = 2,
  CmdReadSfr = 3,
  CmdWriteSfr = 4,
  CmdReadXData = 5,
  CmdWriteXData = 6,
  CmdReadCode = 7,
  CmdWriteCode = 8,
  CmdReadIRam = 9,
  CmdWriteIRam = 10,
  CmdBreak = 12,
  CmdPollStop = 13,
  CmdPing = 14,
  CmdInitStart = 15,
  CmdLoadBlock = 25,
  CmdLoadWords = 26,
  CmdHold = 27,
  CmdResetA = 28,
  CmdResetB = 29,
  CmdBreakpoint = 30,
  CmdInitKey = 34,
  CmdInitQuery = 35,
};

// Memory range transfers are cut into commands of at most this many bytes.
constexpr uint16_t ChunkSize = 128;

// Ping: the one-byte resynchronisation payload, the two-byte payload of the
// initialisation ping, and the first two bytes of a healthy answer.
constexpr uint8_t PingResync = 0x8B;
constexpr uint8_t PingInitFirst = 0x00;
constexpr uint8_t PingInitSecond = 0x6F;
constexpr uint8_t PingAnswer0 = 0x74;  // 't'
constexpr uint8_t PingAnswer1 = 0x8B;
constexpr uint16_t PingReplySize = 3;

constexpr uint8_t InitKey = 0xAA;
constexpr uint16_t InitQueryReplySize = 3;

// Breakpoint command modes.
constexpr uint8_t BreakpointSet = 2;
constexpr uint8_t BreakpointClear = 0;

// Start modes carried by CmdResume.
constexpr uint8_t ModeStep = 0;
constexpr uint8_t ModeRun = 2;

// Initialisation data: every configuration block has this size and begins
// with the signature.
constexpr size_t ConfigBlockSize = 1853;
constexpr std::array<uint8_t, 5> ConfigSignature = {0x1F, 0x50, 0x33, 0xBE, 0x6F};
constexpr size_t MonitorSizeA = 1977;
constexpr size_t MonitorSizeB = 1786;
constexpr int ThirdBlockVariantsA = 4;

// The stop record: reply to CmdReadState.
constexpr uint16_t StopRecordSize = 60;
namespace stop {
constexpr int ACC = 0, IE = 1, PSW = 2, B = 3, TCON = 4, SP = 5, DPH = 6, DPL = 7, P2 = 8, CallVector = 9, IRam = 10,
              PCH = 58, PCL = 59;
constexpr int IRamBytes = 48;  // internal RAM 00H..2FH
}  // namespace stop

// The resume block: 48 bytes of internal RAM 00H..2FH followed by an 8051
// routine that restores the context; its immediate operands are patched.
// -1: the variant has no such field.
struct TResumeLayout {
  size_t Size;
  int P2, SP, PSW, B, TCON, ACC, DPH, DPL, IE, PCH, PCL;
};
constexpr size_t ResumeIRamBytes = 48;
constexpr TResumeLayout ResumeLayoutA{103, 75, 78, 81, 84, 87, 93, 95, 96, 99, 101, 102};
constexpr TResumeLayout ResumeLayoutB{107, -1, 81, 84, 87, 90, 97, 99, 100, 103, 105, 106};
// Routine bytes from offset 48 on, patch positions holding 00H.
extern const std::array<uint8_t, ResumeLayoutA.Size - ResumeIRamBytes> ResumeRoutineA;
extern const std::array<uint8_t, ResumeLayoutB.Size - ResumeIRamBytes> ResumeRoutineB;

// Registers that travel only in the stop record and the resume block:
// SP, DPL, DPH, TCON, P2, IE, PSW, ACC, B. Any address; bit 7 is ignored.
bool IsContextRegister(uint8_t sfrAddress);

// Internal RAM below this address travels only in those two blocks.
constexpr uint8_t FirstTransferredIRam = 0x30;

// Payload length of a command whose length the command byte alone fixes;
// -1 for the variable ones (CmdResume, CmdWriteXData, CmdWriteCode,
// CmdLoadWords carry their own counts; CmdPing is 1 or 2 bytes) and for
// unknown commands.
int FixedPayloadLength(uint8_t cmd);

}  // namespace wb51::proto
