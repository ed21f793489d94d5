#pragma once
// Asking the user for an address (with the loaded program's code labels
// offered) or a value: the frame implements it with its number input dialog.
#include <cstdint>
#include <optional>
#include <string>

namespace wb51 {

class INumberInput {
 public:
  virtual ~INumberInput() = default;
  // nullopt when the user cancels.
  virtual std::optional<uint32_t> AskAddress(const std::string& caption, uint32_t initial) = 0;
  // The same dialog without the code labels: a value or an address that no
  // label names (a register's value, a memory window's start).
  virtual std::optional<uint32_t> AskValue(const std::string& caption, uint32_t initial) = 0;
};

}  // namespace wb51
