/*
 * Locates, reads and writes the tool chain's files. FindFile tries a path as given and, off
 * Windows, rebuilds a missing one component by component, swapping each absent component for a
 * directory entry that matches it without regard to ASCII case. FindFileIn runs FindFile over
 * search folders that SplitSearchPath and PathFromText derive from text. The remaining functions
 * read, write or remove whole files and form upper-cased names.
 */
#include "omf51/FileLookup.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace wb51::omf51 {

namespace {

// The error_code overloads here and in Exists make a missing or unreadable path count as false
// instead of throwing.
bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

#ifndef _WIN32
// The entry of dir whose name equals name ignoring case; nullopt when none.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // An empty dir is listed as ".", but the paths it yields stay relative without a "./" prefix.
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  const std::string wanted = Upper(name);
  std::optional<fs::path> found;
  for (const fs::directory_entry& entry : it) {
    const std::string entryName = entry.path().filename().string();
    if (Upper(entryName) != wanted) continue;
    // Prefer the alphabetically first match so the choice does not depend
    // on the directory's order.
    fs::path candidate = dir.empty() ? fs::path(entryName) : dir / entryName;
    if (!found || candidate.filename() < found->filename()) found = candidate;
  }
  return found;
}
#endif

}  // namespace

fs::path PathFromText(std::string_view text) {
  std::string s(text);
#ifndef _WIN32
  std::replace(s.begin(), s.end(), '\\', '/');
#endif
  return fs::path(s);
}

std::optional<fs::path> FindFile(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  if (IsRegularFile(path)) return path;
#ifdef _WIN32
  return std::nullopt;
#else
  // Walk the components: keep each one that exists, otherwise look it up
  // ignoring case.
  fs::path built;
  for (const fs::path& part : path) {
    const std::string name = part.string();
    // For an absolute path the root directory ("/") is the first element; it is kept as is and
    // never looked up.
    if (built.empty() && path.has_root_directory() && name == path.root_directory().string()) {
      built = part;
      continue;
    }
    fs::path next = built.empty() ? part : built / part;
    // Dot components and existing ones are taken verbatim, so for "src/REG.INC" with an existing
    // "src" only "REG.INC" is matched case-blind.
    if (name == "." || name == ".." || Exists(next)) {
      built = next;
      continue;
    }
    std::optional<fs::path> entry = FindEntry(built, name);
    if (!entry) return std::nullopt;
    built = *entry;
  }
  if (IsRegularFile(built)) return built;
  return std::nullopt;
#endif
}

std::optional<fs::path> FindFileIn(const std::string& name, const std::vector<fs::path>& dirs) {
  fs::path given = PathFromText(name);
  if (given.empty()) return std::nullopt;
  // Only absolute names bypass dirs; a relative name with folders, such as "inc/x.h", is still
  // joined to each dir.
  if (given.is_absolute()) return FindFile(given);
  for (const fs::path& dir : dirs) {
    if (auto found = FindFile(dir.empty() ? given : dir / given)) return found;
  }
  return std::nullopt;
}

std::vector<fs::path> SplitSearchPath(std::string_view text) {
  std::vector<fs::path> dirs;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
#ifdef _WIN32
    bool sep = i == text.size() || text[i] == ';';
#else
    // Off Windows ":" also separates, so "lib:/opt/x;." gives three folders; empty pieces between
    // adjacent separators are dropped.
    bool sep = i == text.size() || text[i] == ';' || text[i] == ':';
#endif
    if (!sep) continue;
    if (i > start) dirs.push_back(PathFromText(text.substr(start, i - start)));
    start = i + 1;
  }
  return dirs;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  if (!IsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Closing flushes the data, so a write or flush failure shows up in the stream state tested
  // here.
  return static_cast<bool>(out);
}

void RemoveFile(const fs::path& path) {
  std::error_code ec;
  if (IsRegularFile(path)) fs::remove(path, ec);
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string UpperExtension(const fs::path& path) { return Upper(path.extension().string()); }

std::string BaseNameOf(const fs::path& path) { return path.stem().string(); }

fs::path ProgramFolder(const char* argv0) {
  std::error_code ec;
#ifndef _WIN32
  // Where /proc/self/exe exists it gives the real executable; argv0, made absolute against the
  // current directory, is the fallback.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.parent_path();
#endif
  if (!argv0 || !*argv0) return {};
  fs::path p = fs::absolute(PathFromText(argv0), ec);
  if (ec) return {};
  return p.parent_path();
}

}  // namespace wb51::omf51
