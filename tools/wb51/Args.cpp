/*
 * Parses the workbench's command-line arguments and converts option values. TArgs::Parse sorts
 * arguments into positionals, value options named in known and bare flags, and must run before the
 * accessors. Option gives an option's last value and OptionValues all of them in order. Address,
 * Count and AddressRange convert that last value, reporting failures with messages that name the
 * option.
 */
#include "Args.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "common/HexText.h"

namespace wb51::cli {

bool ParseAddress(const std::string& text, uint16_t& value) {
  std::string_view digits = text;
  // Hex is accepted with a 0x prefix, an h suffix or bare: "0x1F", "1Fh" and "1F" all give 1FH. A
  // lone "0x" is treated as digits and fails on the 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.remove_prefix(2);
  else if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H'))
    digits.remove_suffix(1);
  if (digits.empty()) return false;
  uint32_t v = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + static_cast<uint32_t>(HexDigitValue(c));
    // Checking after each digit catches overflow early: "10000" fails at its fifth digit.
    if (v > 0xFFFF) return false;
  }
  value = static_cast<uint16_t>(v);
  return true;
}

bool ParseCount(const std::string& text, uint64_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Rejects a digit that would overflow: v*10+d stays within max exactly when v <= (max-d)/10.
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

bool ParseAddressRange(const std::string& text, uint16_t& from, uint16_t& to) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  uint16_t a = 0, b = 0;
  // Both ends must parse and FROM may equal TO: "100:1FF" is valid, "200:1FF" is not.
  if (!ParseAddress(text.substr(0, colon), a) || !ParseAddress(text.substr(colon + 1), b) || a > b) return false;
  from = a;
  to = b;
  return true;
}

bool TArgs::Parse(const std::vector<std::string>& args, const std::vector<std::string>& known, std::string& error,
                  const std::vector<std::string>& flags) {
  Positional_.clear();
  Options_.clear();
  AllValues.clear();
  Flags_.clear();
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // Words shorter than three characters or lacking a leading "--" are positional unless they
    // start with '-': "-v" and "--" are errors, a lone "-" stays positional.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
        error = "unknown option '" + arg + "'";
        return false;
      }
      Positional_.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // The split is at the first '=', so "--out=a=b" gives value "a=b" and "--out=" an empty value.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Flags are checked before known options, so a name in both lists is treated as a flag.
    if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      if (value) {
        error = "option '--" + name + "' takes no value";
        return false;
      }
      Flags_.insert(name);
      continue;
    }
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      error = "unknown option '--" + name + "'";
      return false;
    }
    if (!value) {
      if (k + 1 >= args.size()) {
        error = "option '--" + name + "' needs a value";
        return false;
      }
      // Without '=', the next argument is the value even if it starts with "--".
      value = args[++k];
    }
    // Repeats overwrite Options_, so Option returns the last one, while AllValues keeps every
    // value in order.
    Options_[name] = *value;
    AllValues[name].push_back(*value);
  }
  return true;
}

bool TArgs::Flag(const std::string& name) const { return Flags_.count(name) != 0; }

std::optional<std::string> TArgs::Option(const std::string& name) const {
  auto it = Options_.find(name);
  if (it == Options_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> TArgs::OptionValues(const std::string& name) const {
  auto it = AllValues.find(name);
  return it == AllValues.end() ? std::vector<std::string>() : it->second;
}

namespace {

// Converts an option's text with `parse`; an absent option leaves `value`
// empty and succeeds. The message names the option and the form expected.
template <typename T, typename Parse>
bool ConvertOption(const std::optional<std::string>& text, const std::string& name, Parse parse, const char* what,
                   const char* expected, std::optional<T>& value, std::string& error) {
  value.reset();
  if (!text) return true;
  T v{};
  if (!parse(*text, v)) {
    error = std::string("bad ") + what + " '" + *text + "' for --" + name + " (" + expected + ")";
    return false;
  }
  value = v;
  return true;
}

}  // namespace

bool TArgs::Address(const std::string& name, std::optional<uint16_t>& value, std::string& error) const {
  return ConvertOption(Option(name), name, ParseAddress, "address", "hexadecimal 0000 to FFFF expected", value, error);
}

bool TArgs::Count(const std::string& name, std::optional<uint64_t>& value, std::string& error) const {
  return ConvertOption(Option(name), name, ParseCount, "count", "decimal number expected", value, error);
}

bool TArgs::AddressRange(const std::string& name, std::optional<std::pair<uint16_t, uint16_t>>& value,
                         std::string& error) const {
  auto parse = [](const std::string& text, std::pair<uint16_t, uint16_t>& range) {
    return ParseAddressRange(text, range.first, range.second);
  };
  return ConvertOption(Option(name), name, parse, "range", "FROM:TO, hexadecimal, FROM not above TO", value, error);
}

}  // namespace wb51::cli
