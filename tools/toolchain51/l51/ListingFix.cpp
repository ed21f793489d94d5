/*
 * Rewrites the address column of a listing in a single pass over its lines. A line with a
 * line-number field is a main-file line unless column 17 holds "="; when the map has its line
 * number and the line starts with an address, the located address replaces it and the difference
 * is kept. The short address-only lines that follow get the same shift until a line of any other
 * kind appears.
 */
#include "l51/ListingFix.h"

#include <cstdio>

namespace wb51::l51 {

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Checks columns 20-24 (indices 19-23): the first four may be digits or spaces and the last must
// be a digit, as in a right-aligned line number.
bool HasField(const std::string& s) {
  if (s.size() < 24) return false;
  for (size_t k = 0; k < 5; ++k) {
    char c = s[19 + k];
    bool digit = c >= '0' && c <= '9';
    if (k == 4 ? !digit : !(digit || c == ' ')) return false;
  }
  return true;
}

bool HasAddress(const std::string& s) {
  return s.size() >= 7 && IsHex(s[0]) && IsHex(s[1]) && IsHex(s[2]) && IsHex(s[3]) && s[4] == ' ' && IsHex(s[5]) &&
         IsHex(s[6]);
}

unsigned AddressOf(const std::string& s) {
  unsigned v = 0;
  for (size_t k = 0; k < 4; ++k) v = v * 16 + static_cast<unsigned>(s[k] <= '9' ? s[k] - '0' : s[k] - 'A' + 10);
  return v;
}

void PutAddress(std::string& s, unsigned v) {
  char buf[8];
  // Masking to 16 bits makes a shifted address wrap around instead of growing past four digits.
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  s.replace(0, 4, buf);
}

}  // namespace

std::string FixListingAddresses(const std::string& listing, const std::map<int, uint16_t>& addresses) {
  std::string out;
  out.reserve(listing.size());
  int mainLine = 0;
  bool shifting = false;
  int delta = 0;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\r', start);
    size_t next = end == std::string::npos ? listing.size() : end;
    std::string line = listing.substr(start, next - start);
    std::string ending;
    if (end != std::string::npos) {
      ending = "\r";
      if (end + 1 < listing.size() && listing[end + 1] == '\n') ending += "\n";
    }
    if (HasField(line)) {
      shifting = false;
      if (line[16] != '=') {
        ++mainLine;
        auto it = addresses.find(mainLine);
        if (it != addresses.end() && HasAddress(line)) {
          // For example, a located 0x0123 over a listed 0003 gives a delta of 0x120, so a
          // following continuation line at 0007 becomes 0127.
          delta = static_cast<int>(it->second) - static_cast<int>(AddressOf(line));
          PutAddress(line, it->second);
          shifting = true;
        }
      }
    } else if (shifting && line.size() <= 15 && HasAddress(line)) {
      PutAddress(line, static_cast<unsigned>(static_cast<int>(AddressOf(line)) + delta));
    } else {
      shifting = false;
    }
    out += line;
    out += ending;
    start = next + ending.size();
    // Lines are split only at CR, and an LF right after it is kept as part of the ending; the last
    // piece without a CR is copied unchanged and ends the loop.
    if (ending.empty()) break;
  }
  return out;
}

}  // namespace wb51::l51
