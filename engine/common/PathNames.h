#pragma once
// File-name helpers of the build: base names, extension replacement,
// quoting for the batch file, and the paths of the settings and project
// files (GBK there, file-system names here). A path separator is "/"
// everywhere and, on Windows, also "\" and the drive colon.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/FileBytes.h"

namespace wb51 {

#ifdef _WIN32
constexpr char NativeSeparator = '\\';
#else
constexpr char NativeSeparator = '/';
#endif

bool IsPathSeparator(char c);

// The extension: everything from the last "." after the last separator
// (empty when there is none).
std::string ExtractExt(std::string_view path);
// path with its extension replaced by ext (ext includes the dot).
std::string ChangeExt(std::string_view path, std::string_view ext);
// File name without directory and without extension.
std::string BaseName(std::string_view path);
// The directory part without the trailing separator ("" for a bare name).
std::string ExtractDir(std::string_view path);
// dir + separator + name; name alone when dir is empty.
std::string JoinPath(std::string_view dir, std::string_view name);

// Who reads the batch file: cmd on Windows, the build's own interpreter
// (TBatchInterpreter) elsewhere.
enum class TBatchDialect { Cmd, Interpreter };
#ifdef _WIN32
constexpr TBatchDialect NativeBatchDialect = TBatchDialect::Cmd;
#else
constexpr TBatchDialect NativeBatchDialect = TBatchDialect::Interpreter;
#endif

// A word of a tool command line as it is written into the batch file, so
// that it reaches the tool as one argument, unchanged. The interpreter: in
// double quotes when it holds a blank or a tab. cmd: also in quotes when it
// holds "&", "^", "|", "<" or ">", and every "%" doubled (cmd expands "%"
// even inside quotes). A word must hold no double quote and no control
// character (neither dialect can pass them; the build refuses such texts
// before anything is written).
std::string QuoteBatchWord(std::string_view word, TBatchDialect dialect = NativeBatchDialect);

// "SET NAME=value" as the batch file's reader needs it: for cmd, every "%"
// doubled, and the whole assignment in double quotes when the value holds
// "&", "^", "|", "<" or ">"; for the interpreter, unchanged.
std::string BatchSetLine(std::string_view name, std::string_view value, TBatchDialect dialect = NativeBatchDialect);

// A path read from a settings or project file record (GBK bytes) as the
// engine's file name (UTF-8, the file-system name on Linux). When the GBK
// name does not exist but the bytes themselves name an existing file (a
// file written in UTF-8 by an earlier version), the bytes are the name.
// Bytes that are neither valid GBK nor an existing file's name are kept as
// read and *unknown is set: the caller reports them, and the build refuses
// them rather than pass on a changed name.
// A relative name is looked for in baseDir (the current directory when
// empty).
std::string GbkPathToFileName(std::string_view bytes, bool* unknown = nullptr, std::string_view baseDir = {});
// The bytes of a file name for a settings or project file record: GBK.
// nullopt when GBK cannot hold the name (it must then not be written).
std::optional<std::string> FileNameToGbkPath(std::string_view name);

// "路径既不是 GBK 文本，也不是已有的文件：" and the bytes, control
// characters and bytes outside UTF-8 made visible.
std::string UnknownPathMessage(std::string_view bytes);

// True when something (file or directory) exists under the UTF-8 name.
bool PathExists(std::string_view name);

// The path as given when that file exists; otherwise the same path with
// its extension in upper and then in lower case, when such a file exists
// (tools on case-sensitive file systems do not agree on the case of the
// files they derive). Falls back to the path as given.
std::string ResolveExtensionCase(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace wb51
