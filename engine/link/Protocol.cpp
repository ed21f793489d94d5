#include "link/Protocol.h"

namespace wb51::proto {

// MOV R1,#02H; MOV R0,#2EH; MOV DPTR,#0802H; loop: MOVX A,@DPTR; MOV @R1,A;
// INC R1; INC DPTR; DJNZ R0,loop; MOV DPTR,#0800H; MOVX A,@DPTR; MOV R0,A;
// INC DPTR; MOVX A,@DPTR; MOV R1,A; MOV DPTR,#C020H; MOVX A,@DPTR;
// MOV P2,#P2; MOV SP,#SP; MOV PSW,#PSW; MOV B,#B; MOV TCON,#TCON;
// MOV DPL,#80H; MOVX A,@DPTR; MOV A,#ACC; MOV DPTR,#DPTR; MOV IE,#IE; LJMP PC
const std::array<uint8_t, ResumeLayoutA.Size - ResumeIRamBytes> ResumeRoutineA = {
    0x79, 0x02, 0x78, 0x2E, 0x90, 0x08, 0x02, 0xE0, 0xF7, 0x09, 0xA3, 0xD8, 0xFA, 0x90, 0x08, 0x00, 0xE0, 0xF8, 0xA3,
    0xE0, 0xF9, 0x90, 0xC0, 0x20, 0xE0, 0x75, 0xA0, 0x00, 0x75, 0x81, 0x00, 0x75, 0xD0, 0x00, 0x75, 0xF0, 0x00, 0x75,
    0x88, 0x00, 0x75, 0x82, 0x80, 0xE0, 0x74, 0x00, 0x90, 0x00, 0x00, 0x75, 0xA8, 0x00, 0x02, 0x00, 0x00};

// MOV DPTR,#7F0CH; MOV R1,#02H; MOV R0,#0EH; MOVC A,@A+PC; loop: CLR A;
// MOVC A,@A+DPTR; MOV @R1,A; INC R1; INC DPTR; DJNZ R0,loop; MOV DPTR,#7F0AH;
// CLR A; MOVC A,@A+DPTR; MOV R0,A; INC DPTR; CLR A; MOVC A,@A+DPTR; MOV R1,A;
// MOVC A,@A+PC; MOV DPTR,#8040H; CLR A; MOVC A,@A+DPTR; MOV SP,#SP;
// MOV PSW,#PSW; MOV B,#B; MOV TCON,#TCON; MOV DPL,#00H; CLR A;
// MOVC A,@A+DPTR; MOV A,#ACC; MOV DPTR,#DPTR; MOV IE,#IE; LJMP PC
const std::array<uint8_t, ResumeLayoutB.Size - ResumeIRamBytes> ResumeRoutineB = {
    0x90, 0x7F, 0x0C, 0x79, 0x02, 0x78, 0x0E, 0x83, 0xE4, 0x93, 0xF7, 0x09, 0xA3, 0xD8, 0xF9,
    0x90, 0x7F, 0x0A, 0xE4, 0x93, 0xF8, 0xA3, 0xE4, 0x93, 0xF9, 0x83, 0x90, 0x80, 0x40, 0xE4,
    0x93, 0x75, 0x81, 0x00, 0x75, 0xD0, 0x00, 0x75, 0xF0, 0x00, 0x75, 0x88, 0x00, 0x75, 0x82,
    0x00, 0xE4, 0x93, 0x74, 0x00, 0x90, 0x00, 0x00, 0x75, 0xA8, 0x00, 0x02, 0x00, 0x00};

bool IsContextRegister(uint8_t sfrAddress) {
  switch (sfrAddress | 0x80) {
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x88:
    case 0xA0:
    case 0xA8:
    case 0xD0:
    case 0xE0:
    case 0xF0:
      return true;
    default:
      return false;
  }
}

int FixedPayloadLength(uint8_t cmd) {
  switch (cmd) {
    case CmdReadState:
      return 3;
    case CmdGo:
      return 0;
    case CmdReadSfr:
      return 1;
    case CmdWriteSfr:
      return 2;
    case CmdReadXData:
      return 4;
    case CmdReadCode:
      return 4;
    case CmdReadIRam:
      return 2;
    case CmdWriteIRam:
      return 3;
    case CmdBreak:
      return 1;
    case CmdPollStop:
      return 0;
    case CmdInitStart:
      return 0;
    case CmdLoadBlock:
      return static_cast<int>(ConfigBlockSize);
    case CmdHold:
      return 1;
    case CmdResetA:
      return 0;
    case CmdResetB:
      return 0;
    case CmdBreakpoint:
      return 3;
    case CmdInitKey:
      return 1;
    case CmdInitQuery:
      return 0;
    default:
      return -1;
  }
}

}  // namespace wb51::proto
