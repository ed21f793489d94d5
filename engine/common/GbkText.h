#pragma once
// Conversion between the engine's UTF-8 texts and GBK, the character set of
// the texts that the settings and project files hold (paths, tool options,
// the editor font name) and of the Windows tool chain.
#include <optional>
#include <string>
#include <string_view>

namespace wb51 {

// Characters that have no GBK form become '?'.
std::string Utf8ToGbk(std::string_view utf8);
// Bytes that are not valid GBK become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// The exact conversions: nullopt when a character has no GBK form (or the
// UTF-8 text is not valid), and when the bytes are not valid GBK.
std::optional<std::string> Utf8ToGbkStrict(std::string_view utf8);
std::optional<std::string> GbkToUtf8Strict(std::string_view gbk);
// True when every character of the UTF-8 text has a GBK form, so it can be
// stored in a settings or project file (the dialogs check names with it).
bool CanEncodeGbk(std::string_view utf8);

bool IsValidUtf8(std::string_view text);
// Length of the valid UTF-8 character that starts at text[i], 0 when the
// bytes there are no valid UTF-8 character.
size_t Utf8CharLength(std::string_view text, size_t i);

// A text of a settings or project file record as the engine keeps it: the
// GBK bytes converted to UTF-8; bytes that are not valid GBK are kept as
// they were read (UTF-8 written by earlier versions of this program stays
// readable, and nothing is lost).
std::string DecodeFileText(std::string_view bytes);
// The bytes that DecodeFileText reads back as text: GBK for a UTF-8 text;
// a text that is not UTF-8 (kept as read) unchanged. nullopt when a
// character has no GBK form: such a text must not be written (never as
// '?').
std::optional<std::string> EncodeFileText(std::string_view text);

// A text read from a file, which this program writes in UTF-8 and the
// Windows program and its tools wrote in GBK: kept when it is valid UTF-8,
// converted from GBK otherwise.
std::string FileTextToUtf8(std::string_view text);

// "<what>含有 GBK 字符集没有的字符，不能保存：<text>": the refusal of a text
// that a settings or project file cannot hold.
std::string NoGbkFormMessage(std::string_view what, std::string_view text);

// The longest prefix of a GBK text of at most maxBytes bytes that does not
// split a two-byte character.
std::string_view CutGbk(std::string_view gbk, size_t maxBytes);

}  // namespace wb51
