#pragma once
// Conversion between the engine's UTF-8 texts and GBK, the character set of
// the texts the settings file stores for the user interface (the editor
// font name).
#include <string>
#include <string_view>

namespace wb51 {

// Characters that have no GBK form become '?'.
std::string Utf8ToGbk(std::string_view utf8);
// Bytes that are not valid GBK become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

bool IsValidUtf8(std::string_view text);

// A text read from a file, which this program writes in UTF-8 and the
// Windows program and its tools wrote in GBK: kept when it is valid UTF-8,
// converted from GBK otherwise.
std::string FileTextToUtf8(std::string_view text);

// The longest prefix of a GBK text of at most maxBytes bytes that does not
// split a two-byte character.
std::string_view CutGbk(std::string_view gbk, size_t maxBytes);

}  // namespace wb51
