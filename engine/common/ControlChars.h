#pragma once
// Control characters (00H-1FH and 7FH) in texts that come from files: a
// project entry, a library entry or a tool option holding one would end or
// change a line of the build's batch file, so the build refuses them, and
// the dialogs show them in a visible form so the user can mend the entry.
#include <string>
#include <string_view>

namespace wb51 {

constexpr bool IsControlChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// Index of the first control character of text, or npos.
size_t FindControlChar(std::string_view text);
inline bool HasControlChar(std::string_view text) { return FindControlChar(text) != std::string_view::npos; }

// text with the control characters CR, LF, TAB, NUL and ESC written as
// their names in angle brackets ("<CR>"), every other control character and
// every byte that is not part of a valid UTF-8 character as its value
// ("<7FH>", "<FFH>"), so that the result is printable UTF-8 whatever the
// text held. Everything else is kept. Meant for display only (dialogs,
// messages): the entry itself stays as it was read.
std::string MakeControlCharsVisible(std::string_view text);

}  // namespace wb51
