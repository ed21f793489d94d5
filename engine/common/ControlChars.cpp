#include "common/ControlChars.h"

#include <cstdio>

#include "common/GbkText.h"

namespace wb51 {

namespace {
// The characters with a name everyone knows; the others are shown by value.
// (Names such as SUB or EM would be taken for markup where a message is
// shown as rich text.)
const char* ControlName(unsigned char c) {
  switch (c) {
    case 0x00:
      return "NUL";
    case 0x09:
      return "TAB";
    case 0x0A:
      return "LF";
    case 0x0D:
      return "CR";
    case 0x1B:
      return "ESC";
    default:
      return nullptr;
  }
}

// "<xxH>"
void Hex(std::string& out, unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "<%02XH>", c);
  out += buffer;
}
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
    if (const char* name = ControlName(c)) {
      out += '<';
      out += name;
      out += '>';
      ++i;
    } else if (IsControlChar(static_cast<char>(c))) {
      Hex(out, c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = Utf8CharLength(text, i); n != 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      Hex(out, c);
      ++i;
    }
  }
  return out;
}

}  // namespace wb51
