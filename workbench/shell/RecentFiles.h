#pragma once
// The list of recently used files shown at the end of the File menu: source
// files and project files, oldest first, at most five. Two paths are the
// same entry when they are equal regardless of letter case (ASCII letters;
// bytes of other UTF-8 characters compare as they are). Qt-free.
#include <cstddef>
#include <string>
#include <vector>

namespace wb51 {

class TRecentFiles {
 public:
  static constexpr size_t MaxCount = 5;

  // Appends a path not yet in the list; when that makes more than MaxCount
  // entries, the oldest is dropped. A path already present (in any letter
  // case) changes nothing and does not move. Empty paths are ignored.
  // Returns true when the list changed.
  bool Add(const std::string& path);

  bool Contains(const std::string& path) const;
  const std::vector<std::string>& Items() const { return List; }
  size_t Count() const { return List.size(); }
  bool Empty() const { return List.empty(); }
  // Entry i (oldest first); an empty text for an index outside the list.
  std::string At(size_t i) const { return i < List.size() ? List[i] : std::string(); }
  void Clear() { List.clear(); }

  // Letter-case-blind path comparison used by the list.
  static bool SamePath(const std::string& a, const std::string& b);
  // True when the upper-cased extension is ".PRJ": the entry opens as a project.
  static bool IsProjectFile(const std::string& path);

 private:
  std::vector<std::string> List;
};

}  // namespace wb51
