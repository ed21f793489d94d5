#include "common/ControlChars.h"

#include <cstdio>

#include "common/GbkText.h"

namespace wb51 {

namespace {
// ASCII names of the characters 00H-1FH.
const char* const ControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                      "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
}  // namespace

size_t FindControlChar(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsControlChar(text[i])) return i;
  return std::string_view::npos;
}

std::string MakeControlCharsVisible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) {
      out += '<';
      out += ControlNames[c];
      out += '>';
      ++i;
    } else if (c == 0x7F) {
      out += "<DEL>";
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = Utf8CharLength(text, i); n != 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "<%02XH>", c);
      out += buffer;
      ++i;
    }
  }
  return out;
}

}  // namespace wb51
