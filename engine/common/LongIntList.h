#pragma once
// A growable list of signed 32-bit integers: breakpoint tables, line tables
// and address lists. An index outside the list throws TListIndexError.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace wb51 {

class TListIndexError : public std::out_of_range {
 public:
  explicit TListIndexError(std::ptrdiff_t index)
      : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

class TLongIntList {
 public:
  int Add(int32_t value) {
    Values.push_back(value);
    return static_cast<int>(Values.size()) - 1;
  }
  int32_t Get(int index) const {
    Check(index);
    return Values[static_cast<size_t>(index)];
  }
  void Set(int index, int32_t value) {
    Check(index);
    Values[static_cast<size_t>(index)] = value;
  }
  int32_t operator[](int index) const { return Get(index); }
  // Index of the first entry equal to value, or -1.
  int IndexOf(int32_t value) const {
    for (size_t i = 0; i < Values.size(); ++i)
      if (Values[i] == value) return static_cast<int>(i);
    return -1;
  }
  void Delete(int index) {
    Check(index);
    Values.erase(Values.begin() + index);
  }
  // Removes the first entry equal to value; returns its former index or -1.
  int Remove(int32_t value) {
    int i = IndexOf(value);
    if (i >= 0) Values.erase(Values.begin() + i);
    return i;
  }
  void Clear() { Values.clear(); }
  int Count() const { return static_cast<int>(Values.size()); }
  bool Empty() const { return Values.empty(); }

  const std::vector<int32_t>& Items() const { return Values; }
  auto begin() const { return Values.begin(); }
  auto end() const { return Values.end(); }

  bool operator==(const TLongIntList& other) const = default;

 private:
  void Check(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Values.size()) throw TListIndexError(index);
  }
  std::vector<int32_t> Values;
};

}  // namespace wb51
