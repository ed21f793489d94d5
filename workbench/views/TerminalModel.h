#pragma once
// What the serial-port terminal shows: the bytes the program sent, as text
// and as hexadecimal rows, and the frames typed text becomes. Qt-free.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb51 {

class TTerminalModel {
 public:
  // The most bytes kept; older ones are dropped first.
  static constexpr size_t MaxBytes = 256 * 1024;
  static constexpr size_t HexBytesPerRow = 16;

  void Append(const std::vector<uint8_t>& bytes);
  void Clear();
  const std::vector<uint8_t>& Bytes() const { return Received; }
  // Bytes ever received, the dropped ones included.
  uint64_t Total() const { return TotalBytes; }

  // The bytes as text: CR LF, CR and LF each end a line, a tab stays, other
  // control bytes show as "." and bytes above 7EH are taken as GBK when
  // they form a character (the labs print Chinese), else shown as ".".
  std::string Text() const;
  // "41 42 0D 0A ..." rows of sixteen bytes, each led by its offset "%.4X:".
  std::string HexRows() const;

  // Frames for what the user typed (UTF-8): GBK bytes, a line end as CR,
  // each with the stop bit set. Characters GBK cannot hold are sent as "?".
  static std::vector<uint16_t> FramesForInput(std::string_view utf8, bool appendLineEnd);

 private:
  std::vector<uint8_t> Received;
  uint64_t TotalBytes = 0;
};

}  // namespace wb51
