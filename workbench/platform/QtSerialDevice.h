#pragma once
// The serial device of the emulator link, on QSerialPort, used
// synchronously: TPort calls it from the GUI thread and pumps events itself
// while it waits. The one signal it listens to is the port's error: a read
// or resource error (the device was unplugged, or the emulator's process
// ended and its terminal hung up) means the line is gone, and the port is
// closed so a dead descriptor cannot keep waking the event loop.
//
// Port names: "COM1".."COM4". On Windows the name is opened as is. On
// Linux (and other Unix systems) "COMn" means the entry "COMn" in the
// workbench's configuration directory when it exists (normally a symbolic
// link to /dev/ttyUSB0, a pseudo-terminal or any tty, see AppPaths.h),
// otherwise /dev/ttyS<n-1>. A name that is already a path ("/dev/...") is
// opened as is.
//
// Line settings: 19200 baud, 8 data bits, no parity, 1 stop bit, no flow
// control. A read waits for its first byte up to its whole time-out (10 ms
// per requested byte plus 1000 ms), and between bytes up to 1000 ms.
#include <QSerialPort>
#include <QString>

#include "link/SerialDevice.h"

namespace wb51 {

class TQtSerialDevice : public ISerialDevice {
 public:
  TQtSerialDevice();
  ~TQtSerialDevice() override;

  // The device path a port name opens (see above); empty for an empty name.
  static QString DevicePath(const std::string& name);

  bool Open(const std::string& name) override;
  void Close() override;
  bool IsOpen() const override;
  void Purge() override;
  bool Write(const uint8_t* data, size_t count) override;
  int Read(uint8_t* data, size_t count) override;
  int BytesWaiting() override;
  void SetLostHandler(std::function<void()> handler) override { LostHandler = std::move(handler); }

  // Why the last Open failed (for diagnostics; the link shows its own text).
  QString LastError() const { return ErrorText; }

  static constexpr int IntervalTimeoutMs = 1000;
  static constexpr int PerByteTimeoutMs = 10;
  static constexpr int TotalTimeoutMs = 1000;

 private:
  // Open and not lost; a port whose line was found gone is closed here.
  bool CheckLine();

  QSerialPort SerialPort;
  QString ErrorText;
  std::function<void()> LostHandler;
  bool Lost = false;        // the port reported its line gone
  uint64_t Generation = 0;  // counts closings, so a late loss report finds the port it was about
};

}  // namespace wb51
