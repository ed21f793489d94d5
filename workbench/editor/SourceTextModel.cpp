/*
 * Turns a file's raw bytes into the editor's UTF-8 text with '\n' line breaks, and turns that text
 * back into bytes. DecodeSource tries each character set in turn: a byte-order mark, then pure
 * ASCII, strict UTF-8 and strict GBK. When all of them fail, it decodes both ways and keeps the
 * result with fewer replacement characters. It then folds every line end to '\n' while counting
 * each kind. EncodeSource restores the chosen line end, adds the mark when the format asks for it,
 * and converts to GBK; when that fails, it narrows down to the first character GBK cannot hold.
 */
#include "editor/SourceTextModel.h"

#include <algorithm>

#include "common/GbkText.h"

namespace wb51 {

namespace {

constexpr std::string_view Utf8BomBytes = "\xEF\xBB\xBF";
constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-8 decoding that shows every byte outside a valid character as U+FFFD.
std::string DecodeUtf8Lossy(std::string_view bytes, size_t* invalid) {
  std::string out;
  out.reserve(bytes.size());
  size_t bad = 0;
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8CharLength(bytes, i);
    // A zero length marks a byte that starts no valid character; each such byte is counted once
    // and skipped by itself, and decoding resumes at the next byte.
    if (n == 0) {
      out += Replacement;
      ++bad;
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  if (invalid) *invalid = bad;
  return out;
}

size_t CountReplacements(std::string_view utf8) {
  size_t count = 0;
  // The search resumes three bytes past each match, which is the replacement's UTF-8 length, so
  // adjacent replacements are each counted.
  for (size_t at = utf8.find(Replacement); at != std::string_view::npos; at = utf8.find(Replacement, at + 3)) ++count;
  return count;
}

struct TLineEndCounts {
  size_t CrLf = 0, Lf = 0, Cr = 0;
};

// The text with every CR LF, lone CR and LF turned into '\n'.
std::string NormaliseLineEnds(std::string_view text, TLineEndCounts& counts) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // A CR directly followed by LF is one CR LF end; the LF is skipped so it is not counted
      // again as a lone LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++counts.CrLf;
        ++i;
      } else {
        ++counts.Cr;
      }
      out += '\n';
    } else {
      if (c == '\n') ++counts.Lf;
      out += c;
    }
  }
  return out;
}

}  // namespace

TLineEnd NativeLineEnd() {
#ifdef _WIN32
  return TLineEnd::CrLf;
#else
  return TLineEnd::Lf;
#endif
}

const char* EncodingName(TSourceEncoding encoding) { return encoding == TSourceEncoding::Utf8 ? "UTF-8" : "GBK"; }

TDecodedSource DecodeSource(std::string_view bytes, TSourceEncoding fallback, TLineEnd newLineEnd) {
  TDecodedSource result;
  std::string text;
  // The mark is checked first and left out of the text; the rest is decoded leniently, so a marked
  // file that is not wholly valid still opens with InvalidBytes counted.
  if (bytes.substr(0, Utf8BomBytes.size()) == Utf8BomBytes) {
    result.Format.Encoding = TSourceEncoding::Utf8;
    result.Format.Utf8Bom = true;
    text = DecodeUtf8Lossy(bytes.substr(Utf8BomBytes.size()), &result.InvalidBytes);
  } else if (IsAscii(bytes)) {
    result.Format.Encoding = fallback;
    text.assign(bytes);
  } else if (IsValidUtf8(bytes)) {
    result.Format.Encoding = TSourceEncoding::Utf8;
    text.assign(bytes);
  } else if (std::optional<std::string> gbk = GbkToUtf8Strict(bytes)) {
    result.Format.Encoding = TSourceEncoding::Gbk;
    text = std::move(*gbk);
  } else {
    // Neither: the character set that explains more of the file.
    size_t utf8Bad = 0;
    std::string asUtf8 = DecodeUtf8Lossy(bytes, &utf8Bad);
    std::string asGbk = GbkToUtf8(bytes);
    const size_t gbkBad = CountReplacements(asGbk);
    // Ties go to UTF-8.
    if (utf8Bad <= gbkBad) {
      result.Format.Encoding = TSourceEncoding::Utf8;
      result.InvalidBytes = utf8Bad;
      text = std::move(asUtf8);
    } else {
      result.Format.Encoding = TSourceEncoding::Gbk;
      // The strict GBK decoding failed, so at least one byte is wrong even when the lenient one
      // produced no replacement character; the count is therefore kept above zero.
      result.InvalidBytes = std::max<size_t>(gbkBad, 1);
      text = std::move(asGbk);
    }
  }

  TLineEndCounts counts;
  result.Text = NormaliseLineEnds(text, counts);
  // Example: 5 CR LF, 5 LF and 1 CR give CR LF by the tie rule; 2 CR LF and 3 LF give LF.
  if (counts.CrLf + counts.Lf + counts.Cr == 0)
    result.Format.LineEnd = newLineEnd;
  else if (counts.CrLf >= counts.Lf && counts.CrLf >= counts.Cr)
    result.Format.LineEnd = TLineEnd::CrLf;
  else if (counts.Lf >= counts.Cr)
    result.Format.LineEnd = TLineEnd::Lf;
  else
    result.Format.LineEnd = TLineEnd::Cr;
  return result;
}

std::optional<std::string> EncodeSource(std::string_view text, const TSourceFormat& format, std::string* unencodable) {
  // Each '\n' becomes the format's line end; the extra sixteenth reserved below leaves room for CR
  // LF growth.
  const std::string_view lineEnd = format.LineEnd == TLineEnd::CrLf ? "\r\n"
                                   : format.LineEnd == TLineEnd::Lf ? "\n"
                                                                    : "\r";
  std::string withEnds;
  withEnds.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n')
      withEnds += lineEnd;
    else
      withEnds += c;
  }
  // UTF-8 output cannot fail here, so a nullopt below can only come from GBK.
  if (format.Encoding == TSourceEncoding::Utf8) {
    if (format.Utf8Bom) withEnds.insert(0, Utf8BomBytes);
    return withEnds;
  }
  if (std::optional<std::string> gbk = Utf8ToGbkStrict(withEnds)) return gbk;
  // Name the first character GBK cannot hold: the failing line first, then
  // its characters one by one.
  if (unencodable) {
    unencodable->clear();
    size_t start = 0;
    // The check goes line by line so each character is tried only inside a line that fails. The <=
    // also visits the empty piece after a final '\n': "ab\n" yields "ab" and then "".
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(start, end - start);
      if (!Utf8ToGbkStrict(line)) {
        for (size_t i = 0; i < line.size();) {
          // A byte that Utf8CharLength rejects still advances the loop by one, so the loop always
          // moves forward.
          const size_t n = std::max<size_t>(Utf8CharLength(line, i), 1);
          if (!Utf8ToGbkStrict(line.substr(i, n))) {
            unencodable->assign(line.substr(i, n));
            return std::nullopt;
          }
          i += n;
        }
      }
      start = end + 1;
    }
  }
  return std::nullopt;
}

}  // namespace wb51
