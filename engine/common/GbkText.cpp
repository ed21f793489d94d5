/*
 * Validates UTF-8 and converts texts between UTF-8 and GBK, using the Windows code-page calls or
 * iconv elsewhere. Each direction has two forms. The lenient form substitutes for what it cannot
 * convert; the strict form returns nullopt, and it backs CanEncodeGbk and the file-text pair
 * DecodeFileText/EncodeFileText. The strict forms return pure ASCII unchanged without converting.
 * CutGbk works on GBK bytes directly, judging each byte by its value as a lead byte.
 */
#include "common/GbkText.h"

#include <algorithm>
#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace wb51 {

namespace {
// ASCII is the same text in UTF-8 and GBK: no conversion needed.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

// Reads the length and payload bits from the lead byte, then requires each continuation byte to be
// 10xxxxxx and adds its 6 bits. For example, E4 B8 AD gives length 3 and code point 0x4E2D, which
// is above the 0x800 minimum, so the result is 3.
size_t Utf8CharLength(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  auto c = static_cast<unsigned char>(text[i]);
  size_t len;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (cc & 0x3F);
  }
  // Reject overlong forms, surrogates and values beyond U+10FFFF.
  static constexpr uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // For example, C0 80 decodes to 0, which is below the two-byte minimum 0x80, so it is rejected.
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

namespace {

#ifndef _WIN32
// Converts with iconv; an input sequence that cannot be converted is
// skipped (skip() tells how many bytes) and replaced by replacement.
template <typename SkipFn>
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement, SkipFn skip) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  // When iconv cannot open this conversion, the input comes back unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  auto* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // iconv advances src and dst as it goes, so whatever it produced before stopping is kept
    // before the error is examined.
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1)) break;
    // E2BIG only means the 256-byte buffer is full; the next round empties it and goes on from
    // where iconv stopped.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (sequence cut at the end): replace and go on.
    size_t n = skip(std::string_view(src, srcLeft));
    // Always advances at least one byte, so a skip function that returns 0 cannot stall the loop.
    if (n == 0 || n > srcLeft) n = 1;
    src += n;
    srcLeft -= n;
    out.append(replacement);
  }
  // Resets the descriptor's shift state; nothing is written, since no output buffer is given.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  return out;
}

// Converts with iconv; nullopt when any input sequence cannot be converted.
std::optional<std::string> ConvertExactly(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  auto* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1)) break;
    // Any error other than a full buffer, such as an invalid or cut sequence, fails the whole
    // conversion.
    if (errno != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {
    // Flush a pending shift state (none for these encodings, but cheap).
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) ok = false;
    out.append(buffer, static_cast<size_t>(dst - buffer));
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}
#endif

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8CharLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Valid UTF-8 is chosen over GBK, so a GBK text whose bytes also happen to be valid UTF-8 is kept
// as it is.
std::string FileTextToUtf8(std::string_view text) { return IsValidUtf8(text) ? std::string(text) : GbkToUtf8(text); }

std::string NoGbkFormMessage(std::string_view what, std::string_view text) {
  return std::string(what) + "含有 GBK 字符集没有的字符，不能保存：" + std::string(text);
}

bool CanEncodeGbk(std::string_view utf8) { return Utf8ToGbkStrict(utf8).has_value(); }

std::string DecodeFileText(std::string_view bytes) {
  std::optional<std::string> text = GbkToUtf8Strict(bytes);
  // Decoding is all or nothing: one bad sequence keeps every byte as read, not only the bad ones.
  return text ? std::move(*text) : std::string(bytes);
}

std::optional<std::string> EncodeFileText(std::string_view text) {
  // A text that is not valid UTF-8 was kept raw by DecodeFileText, so it is written back byte for
  // byte; only valid UTF-8 goes through the strict GBK encoder.
  if (!IsValidUtf8(text)) return std::string(text);
  return Utf8ToGbkStrict(text);
}

std::string_view CutGbk(std::string_view gbk, size_t maxBytes) {
  size_t i = 0;
  while (i < gbk.size()) {
    // Any byte of 81H or more counts as the lead of a two-byte character; its trail byte is not
    // checked.
    size_t n = static_cast<unsigned char>(gbk[i]) >= 0x81 ? 2 : 1;
    if (i + n > maxBytes) break;
    i += n;
  }
  // A lone lead byte at the end can push i one past the size. For example, "A" followed by 81H
  // with maxBytes 10 gives i = 1 and then 3; min clips the cut to 2.
  return gbk.substr(0, std::min(i, gbk.size()));
}

#ifdef _WIN32

std::string Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Converts through UTF-16. The first call of each pair only sizes the buffer, and the second
  // fills it.
  int wn = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wn);
  int n = WideCharToMultiByte(936, 0, w.data(), wn, nullptr, 0, "?", nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, w.data(), wn, out.data(), n, "?", nullptr);
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return {};
  int wn = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), w.data(), wn);
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, out.data(), n, nullptr, nullptr);
  return out;
}

std::optional<std::string> Utf8ToGbkStrict(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  int wn = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wn <= 0) return std::nullopt;
  std::wstring w(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), w.data(), wn);
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, w.data(), wn, nullptr, 0, nullptr, &usedDefault);
  // usedDefault reports that some character had no GBK form. WC_NO_BEST_FIT_CHARS keeps look-alike
  // substitutions from hiding such a character.
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, w.data(), wn, out.data(), n, nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

std::optional<std::string> GbkToUtf8Strict(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  int wn = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (wn <= 0) return std::nullopt;
  std::wstring w(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), w.data(), wn);
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, out.data(), n, nullptr, nullptr);
  return out;
}

#else

std::optional<std::string> Utf8ToGbkStrict(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (!IsValidUtf8(utf8)) return std::nullopt;
  return ConvertExactly("GBK", "UTF-8", utf8);
}

std::optional<std::string> GbkToUtf8Strict(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return ConvertExactly("UTF-8", "GBK", gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert("GBK", "UTF-8", utf8, "?", [](std::string_view rest) {
    size_t n = Utf8CharLength(rest, 0);
    // On a conversion error the skip drops one whole UTF-8 character, so a character with no GBK
    // form becomes a single '?' rather than one per byte.
    return n == 0 ? size_t{1} : n;
  });
}

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", [](std::string_view rest) {
    // A lead byte with a bad trail byte: drop the lead byte only, so an
    // ASCII character after it survives.
    (void)rest;
    return size_t{1};
  });
}

#endif

}  // namespace wb51
