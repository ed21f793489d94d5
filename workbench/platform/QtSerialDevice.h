#pragma once
// The serial device of the emulator link, on QSerialPort, used
// synchronously (no signals): TPort calls it from the GUI thread and pumps
// events itself while it waits.
//
// Port names: "COM1".."COM4". On Windows the name is opened as is. On
// Linux (and other Unix systems) "COMn" means the entry "COMn" in the
// workbench's configuration directory when it exists (normally a symbolic
// link to /dev/ttyUSB0, a pseudo-terminal or any tty, see AppPaths.h),
// otherwise /dev/ttyS<n-1>. A name that is already a path ("/dev/...") is
// opened as is.
//
// Line settings: 19200 baud, 8 data bits, no parity, 1 stop bit, no flow
// control. Reads give up 1000 ms after the last byte, or after 10 ms per
// requested byte plus 1000 ms in total.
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

  // Why the last Open failed (for diagnostics; the link shows its own text).
  QString LastError() const { return ErrorText; }

  static constexpr int IntervalTimeoutMs = 1000;
  static constexpr int PerByteTimeoutMs = 10;
  static constexpr int TotalTimeoutMs = 1000;

 private:
  QSerialPort SerialPort;
  QString ErrorText;
};

}  // namespace wb51
