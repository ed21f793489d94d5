/*
 * Splits and joins path names at the platform's separators (on Windows also "\" and ":"), and
 * quotes words and SET lines for the build's batch file in two dialects. GbkPathToFileName decodes
 * a stored path, preferring whichever reading names an existing file; FileNameToGbkPath encodes it
 * back through the file-text rules. ResolveExtensionCase looks for a file whose extension differs
 * only in letter case.
 */
#include "common/PathNames.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/ControlChars.h"
#include "common/GbkText.h"

namespace wb51 {

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

namespace {
// Index of the dot that starts the extension, or npos.
size_t ExtensionStart(std::string_view path) {
  // Stops at the last separator, so a dot in a directory name is not an extension: "a.b/c" has
  // none.
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '.') return i;
    if (IsPathSeparator(path[i])) break;
  }
  return std::string_view::npos;
}

size_t NameStart(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsPathSeparator(path[i])) return i + 1;
  return 0;
}

std::string AsciiUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string AsciiLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::string ExtractExt(std::string_view path) {
  size_t dot = ExtensionStart(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeExt(std::string_view path, std::string_view ext) {
  size_t dot = ExtensionStart(path);
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out.append(ext);
  return out;
}

std::string BaseName(std::string_view path) {
  size_t start = NameStart(path);
  size_t dot = ExtensionStart(path);
  size_t end = dot == std::string_view::npos ? path.size() : dot;
  return std::string(path.substr(start, end - start));
}

std::string ExtractDir(std::string_view path) {
  size_t start = NameStart(path);
  if (start == 0) return {};
  std::string dir(path.substr(0, start));  // still ends in its separator
  if (dir.size() == 1) return dir;         // the root "/"
#ifdef _WIN32
  if (dir[1] == ':' && dir.size() <= 3) return dir;  // "C:" or "C:\"
#endif
  // Drops the trailing separator, so "dir/file" gives "dir".
  dir.pop_back();
  return dir;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (!IsPathSeparator(out.back())) out.push_back(NativeSeparator);
  out.append(name);
  return out;
}

std::string QuoteBatchWord(std::string_view word, TBatchDialect dialect) {
  std::string text;
  bool quote;
  if (dialect == TBatchDialect::Cmd) {
    // For cmd, a percent sign is doubled so it stays literal in a batch file, and a blank or any
    // of & ^ | < > puts the word in quotes.
    quote = word.find_first_of(" \t&^|<>") != std::string_view::npos;
    for (char c : word) {
      text.push_back(c);
      if (c == '%') text.push_back('%');
    }
  } else {
    quote = word.find_first_of(" \t") != std::string_view::npos;
    text = word;
  }
  return quote ? "\"" + text + "\"" : text;
}

std::string BatchSetLine(std::string_view name, std::string_view value, TBatchDialect dialect) {
  std::string assignment = std::string(name) + "=";
  if (dialect == TBatchDialect::Interpreter) return "SET " + assignment + std::string(value);
  for (char c : value) {
    assignment.push_back(c);
    if (c == '%') assignment.push_back('%');
  }
  // The quoted form SET "name=value" is used only when the value holds a cmd operator; quoting the
  // whole assignment keeps the quotes out of the value.
  if (value.find_first_of("&^|<>") == std::string_view::npos) return "SET " + assignment;
  return "SET \"" + assignment + "\"";
}

bool PathExists(std::string_view name) {
  if (name.empty()) return false;
#ifdef _WIN32
  if (!IsValidUtf8(name)) return false;  // no such name on this file system
#endif
  std::error_code ec;
  return std::filesystem::exists(PathFromUtf8(name), ec);
}

std::string GbkPathToFileName(std::string_view bytes, bool* unknown, std::string_view baseDir) {
  if (unknown) *unknown = false;
  auto exists = [baseDir](std::string_view name) {
    // A relative name is looked up under baseDir; on Windows a drive letter also makes a name
    // absolute.
    bool relative = !name.empty() && !IsPathSeparator(name[0]);
#ifdef _WIN32
    relative = relative && !(name.size() > 1 && name[1] == ':');
#endif
    return PathExists(relative && !baseDir.empty() ? JoinPath(baseDir, name) : std::string(name));
  };
  if (std::optional<std::string> name = GbkToUtf8Strict(bytes)) {
    // When the GBK reading differs from the bytes, the first reading that names an existing file
    // wins, checking GBK before UTF-8. If neither names one, the GBK reading is returned.
    if (*name == bytes || exists(*name)) return std::move(*name);
    if (IsValidUtf8(bytes) && exists(bytes)) return std::string(bytes);
    return std::move(*name);
  }
  // Only bytes that are not GBK and name no existing file are flagged unknown; the bytes come back
  // unchanged in either case.
  if (unknown && !exists(bytes)) *unknown = true;
  return std::string(bytes);
}

std::string UnknownPathMessage(std::string_view bytes) {
  return "路径既不是 GBK 文本，也不是已有的文件：" + MakeControlCharsVisible(bytes);
}

std::optional<std::string> FileNameToGbkPath(std::string_view name) { return EncodeFileText(name); }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

std::string ResolveExtensionCase(const std::string& path) {
  if (FileExists(path)) return path;
  std::string ext = ExtractExt(path);
  if (ext.empty()) return path;
  // Tries the extension upper-cased, then lower-cased: a missing "main.Asm" leads to "main.ASM"
  // and then "main.asm". A candidate equal to path was already checked and is skipped.
  for (const std::string& candidate : {ChangeExt(path, AsciiUpper(ext)), ChangeExt(path, AsciiLower(ext))})
    if (candidate != path && FileExists(candidate)) return candidate;
  return path;
}

}  // namespace wb51
