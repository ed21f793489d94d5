/*
 * Keeps the recent-file list, matching paths case-blind for ASCII letters only: Add refuses
 * duplicates through Contains and SamePath and drops the oldest entry past MaxCount, and
 * IsProjectFile tests the extension the same way.
 */
#include "shell/RecentFiles.h"

#include <algorithm>

namespace wb51 {

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool TRecentFiles::SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool TRecentFiles::Contains(const std::string& path) const {
  return std::any_of(List.begin(), List.end(), [&](const std::string& p) { return SamePath(p, path); });
}

bool TRecentFiles::Add(const std::string& path) {
  if (path.empty() || Contains(path)) return false;
  List.push_back(path);
  // Each Add appends one entry, so one erase keeps the size at MaxCount.
  if (List.size() > MaxCount) List.erase(List.begin());
  return true;
}

bool TRecentFiles::IsProjectFile(const std::string& path) {
  // The extension starts at the last dot after the last directory separator.
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // In "dir.v1/make" the dot lies before the slash: no extension, so false.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return SamePath(path.substr(dot), ".PRJ");
}

}  // namespace wb51
