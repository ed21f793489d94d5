/*
 * Replaces a file by writing a temporary sibling and renaming it over the target. The target is
 * the final target of any symbolic link chain; directories and write-protected files are refused.
 * Before writing, temporaries left by earlier saves of the same name are removed once their writer
 * process is gone. Each temporary is named with the prefix, this process's id and six letters or
 * digits, which is what lets IsStaleTemp read a pid back from the name. On POSIX, mkstemp creates
 * the file, the old mode is copied, the data is fsynced before the rename and the directory after
 * it; on Windows, an ofstream on a randomly named file does the same work without the syncs.
 */
#include "project/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "common/PathNames.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace wb51 {

namespace {

// The file that will actually be replaced: the final target of a link.
fs::path ResolveTarget(const fs::path& path) {
  std::error_code ec;
  fs::path p = path;
  // At most 40 hops, so a cycle of links ends. A relative link target is taken against the link's
  // own directory: /a/l pointing to "../b" becomes /a/../b. On a read error, the last path reached
  // is used.
  for (int depth = 0; depth < 40 && fs::is_symlink(p, ec); ++depth) {
    fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p;
}

long CurrentProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

// False only when the process certainly no longer exists.
bool ProcessMayBeAlive(long pid) {
  if (pid <= 0) return false;
  if (pid == CurrentProcessId()) return false;  // one save at a time: ours is not running now
#ifdef _WIN32
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A failure with access denied means the process exists under another account, so it counts as
  // alive; any other failure counts as gone.
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool alive = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return alive;
#else
  // Signal 0 only probes the process. EPERM also means it exists, so only ESRCH reports it gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

bool IsTempSuffix(std::string_view s) {
  // Exactly six ASCII letters or digits: the shape of mkstemp's XXXXXX and of the Windows suffix.
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Whether entry is a temporary file that a save of fileName left behind
// and whose writer is gone.
bool IsStaleTemp(const std::string& entry, const std::string& fileName) {
  // Example: for "a.opt", the entry ".a.opt.wb51tmp.1234.Ab3xYz" yields pid 1234 and a valid
  // suffix, so it is stale once process 1234 is gone. An empty pid or a missing dot rejects the
  // entry.
  const std::string prefix = AtomicTempPrefix(fileName);
  if (entry.rfind(prefix, 0) == 0) {
    // <pid>.XXXXXX
    std::string_view rest = std::string_view(entry).substr(prefix.size());
    size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || !IsTempSuffix(rest.substr(dot + 1))) return false;
    long pid = 0;
    for (char c : rest.substr(0, dot)) {
      // The pid is capped before it is multiplied, so a long digit run ends the test instead of
      // overflowing long.
      if (c < '0' || c > '9' || pid > 100000000) return false;
      pid = pid * 10 + (c - '0');
    }
    return !ProcessMayBeAlive(pid);
  }
  // The form of earlier versions: ".NAME.XXXXXX".
  const std::string legacy = "." + fileName + ".";
  return entry.size() == legacy.size() + 6 && entry.rfind(legacy, 0) == 0 &&
         IsTempSuffix(std::string_view(entry).substr(legacy.size()));
}

void RemoveStaleTemps(const fs::path& dir, const std::string& fileName) {
  std::error_code ec;
  // An error while listing ends the scan quietly. Only regular files are removed, and a failed
  // removal is ignored.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = PathToUtf8(it->path().filename());
    if (!IsStaleTemp(entry, fileName)) continue;
    std::error_code removeError;
    if (it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
  }
}

#ifndef _WIN32
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, so the rest is sent in a loop. An interrupted call is
    // retried; any other error fails.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes a rename in dir durable.
void SyncDirectory(const fs::path& dir) {
  // The directory itself is opened so it can be fsynced. If it cannot be opened, the sync is
  // skipped.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
#endif

}  // namespace

std::string AtomicTempPrefix(const std::string& fileName) { return "." + fileName + ".wb51tmp."; }

bool MayReplaceFile(const std::string& path) {
  const fs::path target = ResolveTarget(PathFromUtf8(path));
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  // A path whose status cannot be read, or that does not exist, may be created.
  if (ec || !fs::exists(status)) return true;
  constexpr fs::perms writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & writeBits) == fs::perms::none) return false;
#ifndef _WIN32
  // access() also catches files whose mode allows writing by others but not by this process.
  if (::access(target.c_str(), W_OK) != 0) return false;
#endif
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  const fs::path target = ResolveTarget(PathFromUtf8(path));
  std::error_code ec;
  if (fs::is_directory(target, ec) || !MayReplaceFile(path)) return false;
  // A bare file name has no parent, so the temporary goes into ".". It stays in the target's
  // directory either way, which keeps the rename on one file system.
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string fileName = PathToUtf8(target.filename());
  RemoveStaleTemps(dir, fileName);
  const std::string prefix = AtomicTempPrefix(fileName) + std::to_string(CurrentProcessId()) + ".";
#ifdef _WIN32
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  fs::path temp;
  std::ofstream out;
  // Up to 20 random names are tried. A name that already exists is skipped, and a failed open is
  // simply retried with a new name.
  for (int attempt = 0; attempt < 20 && !out.is_open(); ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix.push_back(alphabet[random() % (sizeof alphabet - 1)]);
    temp = dir / PathFromUtf8(prefix + suffix);
    if (fs::exists(temp, ec)) continue;
    out.open(temp, std::ios::binary | std::ios::trunc);
  }
  if (!out.is_open()) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  const bool written = static_cast<bool>(out);
  out.close();
  // On any failure the temporary is removed and the target is left untouched.
  if (!written) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
#else
  std::string templ = (dir / (prefix + "XXXXXX")).string();
  // mkstemp replaces the trailing XXXXXX and creates the file exclusively, so two savers never
  // share a temporary.
  int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  // mkstemp creates the file private; give it the old file's mode, or the
  // mode a newly created file would get.
  struct stat st {};
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set and restored at once. With umask 022 a
    // new file gets 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // Mode, data, then fsync, in that order, so that the file renamed into place already holds its
  // full contents on disk.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // The descriptor is closed even after a failure, and a failed close also fails the save.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(templ.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(templ.c_str());
    return false;
  }
  // Without this, a power loss could bring back the old directory entry after the rename.
  SyncDirectory(dir);
  return true;
#endif
}

}  // namespace wb51
