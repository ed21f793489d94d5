#pragma once
// The serial port as the emulator link uses it. The workbench implements it
// with QSerialPort (workbench/platform/QtSerialDevice.h); tests use
// scripted fakes. All calls are synchronous.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace wb51 {

class ISerialDevice {
 public:
  virtual ~ISerialDevice() = default;

  // Opens the named port ("COM1".."COM4") for exclusive reading and writing
  // and sets 19200 baud, 8 data bits, no parity, 1 stop bit, keeping the
  // other line settings. Reads then time out after 1000 ms without a byte,
  // or after 10 ms per requested byte plus 1000 ms in total. An already open
  // port is closed first. False when the port cannot be opened (an empty
  // name never opens).
  virtual bool Open(const std::string& name) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Discards everything in the transmit and receive buffers.
  virtual void Purge() = 0;

  // Writes all bytes; false on an error (the link does not examine it).
  virtual bool Write(const uint8_t* data, size_t count) = 0;

  // Reads up to count bytes, blocking within the time-outs above; returns
  // the number of bytes read, or -1 when the line is gone.
  virtual int Read(uint8_t* data, size_t count) = 0;

  // Clears the error state and returns the number of bytes in the receive
  // queue (-1 when the line is gone). May wait a few milliseconds for data
  // to arrive, so a polling loop does not spin.
  virtual int BytesWaiting() = 0;

  // The line is gone when the device reports an error or a hang-up (the
  // emulator was unplugged or switched off): the device closes itself, and
  // reads and polls answer -1. handler is called, from the event loop, when
  // the device notices that by itself while nobody is reading.
  virtual void SetLostHandler(std::function<void()> handler) { (void)handler; }
};

}  // namespace wb51
