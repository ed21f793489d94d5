#pragma once
// The emulator side of the serial protocol, backed by a simulated 8051.
// Bytes from the host are fed in as they arrive; complete commands are
// executed and their replies queued for the caller to send. While the
// target runs, Run() advances the simulation between commands.
//
// Fault injection (for testing the host's recovery paths): a numbered
// reply (counting every reply except the answers to resynchronisation
// pings, from 1) can be dropped or sent one byte short, resynchronisation
// pings can be answered wrongly, and the emulator can fall silent after a
// number of replies.
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mcu/Cpu.h"

namespace wb51::ice {

struct TFaults {
  long DropReply = 0;      // 0: none
  long ShortReply = 0;     // 0: none
  bool BadPing = false;    // answer resynchronisation pings with a wrong first byte
  long SilentAfter = -1;   // -1: never; else answer nothing after this many replies
  uint8_t CallVector = 0;  // reported in every stop record (0: none)
  long DelayReply = 0;     // 0: none; else reply N is sent DelayMs late
  long DelayMs = 0;
};

class TIceEmulator {
 public:
  explicit TIceEmulator(TFaults faults = {});

  // Feeds bytes received from the host; executes every complete command.
  void Feed(const uint8_t* data, size_t count);
  // Takes the reply bytes queued so far.
  std::vector<uint8_t> TakeOutput();

  bool Running() const { return IsRunning; }
  // Bytes of an incomplete command are waiting for the rest.
  bool HasPartialCommand() const { return !In.empty(); }
  // Drops an incomplete command (the host gave up on it).
  void DiscardPartialCommand();
  // A lone resynchronisation ping (no initialisation byte followed it) is
  // answered once the line has been quiet for a moment.
  void CompleteQuietPing();
  // How long to hold back the output just taken (the delayed-reply fault).
  std::chrono::milliseconds TakeReplyDelay();
  // Simulates up to `budget` instructions of a run; stops at a breakpoint.
  void Run(int budget);

  // Event lines for the log ("init set A variant 3", "stop 0105", "error: ...").
  std::function<void(const std::string&)> Log;

  TCPU& Cpu() { return *Image; }

 private:
  // Length of the complete command at the start of In, 0 if more bytes
  // are needed, -1 for an unknown command byte.
  long CommandLength() const;
  void Execute(const std::vector<uint8_t>& frame);
  void Reply(std::vector<uint8_t> bytes, bool resyncPing = false);
  void Ack() { Reply({0x00}); }
  void Event(const std::string& text);
  void Resume(const std::vector<uint8_t>& block);
  void LoadBlock(const uint8_t* data);
  void LoadWords(const uint8_t* payload, size_t words);
  void ResetCpu();
  void Stop(const char* why);

  TFaults Faults;
  std::unique_ptr<TCPU> Image;
  std::vector<uint8_t> In;
  std::vector<uint8_t> Out;
  long Replies = 0;
  bool IsRunning = false;
  uint8_t Mode = 0;  // of the last resume block: 0 step, 2 run
  std::bitset<65536> Breakpoints;
  char MonitorSet = 0;
  std::chrono::milliseconds ReplyDelay{0};
};

}  // namespace wb51::ice
