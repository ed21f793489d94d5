#pragma once
// TPort: the link to the in-circuit emulator. It frames commands onto the
// serial device, reads replies of known length (resynchronising with a ping
// and asking the user when the emulator does not answer), moves memory and
// registers between the emulator and the target image, programs the
// breakpoints, downloads the initialisation data on reset and starts, steps
// and stops the target. With the port closed every operation takes its
// offline path: nothing is sent and stepping and running use the
// instruction simulator on the image.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/Host.h"
#include "common/LongIntList.h"
#include "link/EmulatorSettings.h"
#include "link/SerialDevice.h"
#include "mcu/Cpu.h"

namespace wb51 {

// The automatic-stepping flag. The main window sets it while an auto-step
// loop runs; StopTarget clears it. Changed (optional) lets the owner refresh
// the Stop action whenever the value changes.
struct TAutoStepFlag {
  bool Active = false;
  std::function<void(bool)> Changed;
  void Set(bool on) {
    if (on == Active) return;
    Active = on;
    if (Changed) Changed(on);
  }
};

// How a wait for the emulator's reply ended.
enum class TReply : uint8_t {
  Ok,         // the reply arrived
  Abandoned,  // WaitReply only: Running was cleared while waiting
  LinkLost,   // no answer; the user was asked (and the port may be closed now)
};

class TMachineSim;

class TPort : public ITargetWriter, public ITargetReader {
 public:
  static constexpr const char* OpenFailedText = "不能打开通讯端口：";
  static constexpr const char* NotConnectedText = "仿真器没有连接，请确认；以后还要连接吗？";

  // Attaches itself as cpu.Writer; detaches and closes the port on
  // destruction. cpu, host, device and settings must outlive the port.
  TPort(TCPU& cpu, IHost& host, ISerialDevice& device, const TEmulatorSettings& settings);
  ~TPort() override;
  TPort(const TPort&) = delete;
  TPort& operator=(const TPort&) = delete;

  uint8_t StatePending = 0;  // 1 after CmdGo until the stop record was read
  uint8_t NeedsInit = 1;     // 1 until the full initialisation download succeeded

  // Owned by the main window; see TAutoStepFlag.
  TAutoStepFlag AutoStep;

  // The loaded program's lowest code address, 0xFFFF when nothing is loaded.
  // ResetTarget uses it offline for the new PC. Default: 0xFFFF.
  std::function<uint16_t()> CodeBeginProvider;
  // Called at the end of an online ResetTarget: the debug window repaints
  // its text area and memory windows showing program memory re-read it.
  std::function<void()> TargetWasReset;
  // Called when the port was closed because the line is gone, after the
  // user was told; connectAgain: the user asked to connect again.
  std::function<void(bool connectAgain)> LinkDropped;
  // The whole-machine simulator (cycles, timers, interrupts, serial port,
  // pins) used offline while peripheral simulation is on; null: the
  // instruction-only simulator. Owned by the caller.
  TMachineSim* Machine = nullptr;

  // ---- Port (open, close, frame primitives) ----
  // "COM1".."COM4" for choices 0..3, "" for the two parallel entries and
  // anything else.
  static std::string PortName(uint8_t choice);
  // Reopens the port of the settings' port choice. Sets NeedsInit, clears
  // StatePending; on failure shows OpenFailedText + name and stays closed.
  bool OpenPort();
  void ClosePort();
  bool IsOpen() const override;

  // Purges both buffers, then writes cmd and the payload in one write.
  void SendCommand(uint8_t cmd, const uint8_t* payload = nullptr, uint16_t length = 0);
  void SendCommand(uint8_t cmd, std::span<const uint8_t> payload);
  // Reads exactly n bytes into dest (may be null). TReply::Ok or LinkLost.
  TReply ReadReply(uint8_t* dest, uint16_t n);
  // Pumps messages while the target runs until exactly n bytes are queued,
  // then reads them. TReply::Ok, Abandoned or LinkLost. When a
  // command is sent re-entrantly during the wait (its purge discards the
  // awaited reply), the frame that is being answered is sent again.
  TReply WaitReply(uint8_t* dest, uint16_t n);

  // ---- Memory and register transfers (false at the first failed command;
  // offline: nothing sent, false) ----
  bool ReadCodeRange(uint16_t address, uint16_t length) override;
  bool WriteCodeRange(uint16_t address, uint16_t length) override;
  bool ReadXDataRange(uint16_t address, uint16_t length) override;
  bool WriteXDataRange(uint16_t address, uint16_t length) override;
  // Only addresses 30H and above travel; addresses wrap modulo 256.
  bool ReadIRamRange(uint8_t address, uint16_t length) override;
  bool WriteIRamRange(uint8_t address, uint16_t length) override;
  // ReadSfr: nothing below 80H (success). WriteSfr: address taken with bit 7
  // set; context registers are skipped (success).
  bool ReadSfr(uint8_t address);
  bool WriteSfr(uint8_t address) override;
  // Bit b of map[k] selects SFR 80H + 8k + b; context registers are skipped.
  bool ReadSfrSet(const uint8_t (&map)[16]) override;
  bool ReadSfrRange(uint8_t address, uint16_t length) override;

  // ---- Execution and control ----
  // Reads the stop record when StatePending is 1 (and clears it).
  bool ReadState();
  // The resume block for the current CPU type and image (variant A: 103
  // bytes, variant B: 107 bytes).
  std::vector<uint8_t> BuildResumeBlock();
  // Sends the resume block and CmdGo (StatePending := 1), then WaitStop.
  void StartTarget(uint8_t mode);
  // Polls until the emulator reports the stop; when the user abandons the
  // wait, sends CmdBreak 1. Returns the last reply code.
  TReply WaitStop();
  // nullptr: ClearBreakpoints. A list equal to ActiveBreakpoints sends nothing.
  bool SetBreakpoints(const TLongIntList* list);
  bool ClearBreakpoints();
  void ResetTarget();

  void StepTarget();
  void RunTarget();
  void StopTarget();

 private:
  // delivered: whether the requested bytes arrived (false after a
  // successful resynchronisation).
  TReply ReadReply(uint8_t* dest, uint16_t n, bool* delivered);
  bool Exchange(uint8_t cmd, std::span<const uint8_t> payload, uint8_t* reply, uint16_t n, bool wait);
  bool RangeTransfer(uint8_t cmd, uint16_t address, uint16_t length, bool toTarget, uint8_t* memory, bool gauge);
  bool IRamTransfer(uint8_t address, uint16_t length, bool write);
  bool SendBreakpointList(const TLongIntList& list, uint8_t mode);
  void SendResetSequence();
  bool FullInitialisation();
  void RunOffline();
  // The device reported that the line is gone: the port closes, running and
  // automatic stepping end, and the user is asked once whether to connect
  // again.
  void DeviceLost();
  // The port is open; when the device closed itself, its loss is reported.
  bool LineUp();
  void GaugeMax(int max);
  void GaugePos(int pos);
  uint16_t CodeBegin() const;

  TCPU& Cpu;
  IHost& Host;
  ISerialDevice& Device;
  const TEmulatorSettings& Settings;
  int GaugeMaximum = 0;
  std::vector<uint8_t> Buffer;
  bool Opened = false;             // opened by OpenPort and not closed by ClosePort
  bool LossReported = false;       // DeviceLost ran since the port was opened
  uint64_t CommandSerial = 0;      // counts frames sent
  std::vector<uint8_t> LastFrame;  // the last frame sent
};

}  // namespace wb51
