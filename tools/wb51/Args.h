#pragma once
// Argument parsing shared by the wb51 sub-commands: positional arguments,
// "--name value" / "--name=value" options, hexadecimal addresses and
// decimal counts. Every failure comes back as a one-line message.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wb51::cli {

// Hexadecimal address: "0100", "0x0100" and "0100H" (any case) all mean
// 0100H. Fails on an empty text, a non-hex character or a value above FFFFH.
bool ParseAddress(const std::string& text, uint16_t& value);

// Decimal count (digits only, no sign), at most 2^64 - 1.
bool ParseCount(const std::string& text, uint64_t& value);

// "FROM:TO", both addresses, FROM <= TO.
bool ParseAddressRange(const std::string& text, uint16_t& from, uint16_t& to);

class TArgs {
 public:
  // Splits `args` into positional arguments and options. Only the options
  // named in `known` (without the leading "--") are accepted, each taking
  // one value; a repeated option keeps its last value.
  // Options named in `flags` take no value; Flag() tells whether one was given.
  bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& known, std::string& error,
             const std::vector<std::string>& flags = {});

  const std::vector<std::string>& Positional() const { return Positional_; }
  std::optional<std::string> Option(const std::string& name) const;
  // Every value of an option given more than once, in the order given.
  std::vector<std::string> OptionValues(const std::string& name) const;
  bool Flag(const std::string& name) const;

  // Option value converters: absent options leave `value` empty and
  // succeed; a malformed value sets `error`.
  bool Address(const std::string& name, std::optional<uint16_t>& value, std::string& error) const;
  bool Count(const std::string& name, std::optional<uint64_t>& value, std::string& error) const;
  bool AddressRange(const std::string& name, std::optional<std::pair<uint16_t, uint16_t>>& value,
                    std::string& error) const;

 private:
  std::vector<std::string> Positional_;
  std::map<std::string, std::string> Options_;
  std::map<std::string, std::vector<std::string>> AllValues;
  std::set<std::string> Flags_;
};

}  // namespace wb51::cli
