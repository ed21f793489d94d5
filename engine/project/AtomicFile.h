#pragma once
// Crash-safe whole-file writing for the settings and project files; whole-file
// reading comes with common/FileBytes.h.
#include <optional>
#include <string>
#include <string_view>

#include "common/FileBytes.h"

namespace wb51 {

// The message of a settings or project file that cannot be written.
constexpr const char* CannotSaveMessage = "不能保存文件：";

// Writes bytes to a temporary file in the same directory and renames it
// over path, so the old file stays intact when anything fails (full disk,
// crash). A symbolic link at path is followed: its target is replaced. An
// existing file keeps its permission bits. The directory is synced after
// the rename, so a power loss keeps the new file. A write-protected file
// (MayReplaceFile) is not replaced. False on any failure; the temporary file
// is removed then.
//
// The temporary file of "NAME" is ".NAME.wb51tmp.<process id>.XXXXXX". A
// process killed while saving leaves it behind; the next save of the same
// file removes every such file whose process is gone (and the
// ".NAME.XXXXXX" files that earlier versions left).
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Whether path (a symbolic link: its target) may be replaced: true when
// there is no such file yet, false when it is write-protected: none of its
// write permission bits is set (the read-only attribute on Windows), or
// this process may not write it. The rename of an atomic write would
// otherwise replace a file the user protected.
bool MayReplaceFile(const std::string& path);

// The temporary-file prefix of a target file name: ".NAME.wb51tmp.".
std::string AtomicTempPrefix(const std::string& fileName);

}  // namespace wb51
