/*
 * Keeps a capped buffer of the bytes the serial port received and renders it as text or as hex
 * rows. It also turns typed UTF-8 into send frames. Append feeds both the buffer and the running
 * total. Text and HexRows rebuild their output from the buffer on every call. Clear empties the
 * buffer but leaves the total. FramesForInput is static and uses no stored state.
 */
#include "views/TerminalModel.h"

#include "common/GbkText.h"
#include "common/HexText.h"

namespace wb51 {

void TTerminalModel::Append(const std::vector<uint8_t>& bytes) {
  Received.insert(Received.end(), bytes.begin(), bytes.end());
  TotalBytes += bytes.size();
  // Once past MaxBytes (256 KiB), only the newest MaxBytes / 2 (128 KiB) are kept, so trimming
  // runs once per half buffer rather than on every append. One append larger than MaxBytes also
  // ends at 128 KiB.
  if (Received.size() > MaxBytes) Received.erase(Received.begin(), Received.end() - MaxBytes / 2);
}

void TTerminalModel::Clear() { Received.clear(); }

std::string TTerminalModel::Text() const {
  std::string out;
  const size_t n = Received.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = Received[i];
    if (b == '\r') {
      out += '\n';
      if (i + 1 < n && Received[i + 1] == '\n') ++i;  // CR LF is one line end
    } else if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      out += static_cast<char>(b);
    } else if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
      // A GBK character takes two bytes; a pair that is none shows as ".".
      const char pair[2] = {static_cast<char>(b), static_cast<char>(Received[i + 1])};
      // On success both bytes are consumed. On failure only the lead byte becomes "." and the next
      // byte is examined again on its own. A lead byte that is the very last byte falls to the
      // final branch.
      if (auto text = GbkToUtf8Strict(std::string_view(pair, 2))) {
        out += *text;
        ++i;
      } else {
        out += '.';
      }
    } else {
      out += '.';
    }
  }
  return out;
}

std::string TTerminalModel::HexRows() const {
  std::string out;
  for (size_t row = 0; row < Received.size(); row += HexBytesPerRow) {
    // Offsets count from the first kept byte, so after a trim they start again at 0000.
    out += Hex4(static_cast<unsigned>(row)) + ':';
    for (size_t k = row; k < row + HexBytesPerRow && k < Received.size(); ++k) out += ' ' + Hex2(Received[k]);
    out += '\n';
  }
  return out;
}

std::vector<uint16_t> TTerminalModel::FramesForInput(std::string_view utf8, bool appendLineEnd) {
  std::vector<uint16_t> frames;
  // 0x100 sets bit 8 above the data byte, so 'A' (41H) becomes 0x141. The CR appended for the line
  // end gets the same bit.
  for (const char c : Utf8ToGbk(utf8)) frames.push_back(static_cast<uint16_t>(0x100 | static_cast<uint8_t>(c)));
  if (appendLineEnd) frames.push_back(0x100 | '\r');
  return frames;
}

}  // namespace wb51
