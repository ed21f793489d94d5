#pragma once
// How a source file's bytes become the editor's text and back. The editor
// keeps a file in the form it was found: its character set (a GBK source
// written on a Windows machine stays GBK, a UTF-8 one stays UTF-8, with or
// without its byte-order mark) and its line ends (CR LF, LF or CR). A file
// that holds nothing but ASCII says nothing about its character set; it
// takes the one the settings name for new files, so Chinese comments typed
// into it later are written as a new file's would be.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wb51 {

enum class TSourceEncoding { Gbk, Utf8 };
enum class TLineEnd { CrLf, Lf, Cr };

// The form a source file is written in.
struct TSourceFormat {
  TSourceEncoding Encoding = TSourceEncoding::Gbk;
  bool Utf8Bom = false;  // a UTF-8 file that started with EF BB BF keeps it
  TLineEnd LineEnd = TLineEnd::CrLf;
  bool operator==(const TSourceFormat&) const = default;
};

// The line end of files this program creates: CR LF on Windows, LF elsewhere.
TLineEnd NativeLineEnd();

struct TDecodedSource {
  std::string Text;  // UTF-8, lines separated by '\n'
  TSourceFormat Format;
  // Bytes that are neither UTF-8 nor GBK; they are shown as U+FFFD, so
  // writing the text back would change the file.
  size_t InvalidBytes = 0;
};

// Decodes a file's bytes. The character set: UTF-8 after a byte-order mark
// or when every byte belongs to a valid UTF-8 character (and one is not
// ASCII); GBK when the bytes are valid GBK; fallback for pure ASCII. Bytes
// valid in neither are counted in InvalidBytes, the text decoded in the
// character set that explains more of them. The line end: the most
// frequent of CR LF, LF and a lone CR (ties go to CR LF, then LF);
// newLineEnd when the file has none. Every line end, of whatever kind,
// becomes '\n' in the text.
TDecodedSource DecodeSource(std::string_view bytes, TSourceEncoding fallback, TLineEnd newLineEnd);

// Encodes the editor's text (UTF-8, '\n' between lines) in format. nullopt
// when the format is GBK and a character has no GBK form; *unencodable
// (when given) is then that character.
std::optional<std::string> EncodeSource(std::string_view text, const TSourceFormat& format,
                                        std::string* unencodable = nullptr);

// Display name of a character set ("GBK", "UTF-8").
const char* EncodingName(TSourceEncoding encoding);

}  // namespace wb51
