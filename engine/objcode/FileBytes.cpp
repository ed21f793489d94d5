/*
 * Extracts a file name's extension, dot included, with ASCII letters upper-cased: "a/b.hex" gives
 * ".HEX", while "dir.v2/prog" gives an empty string.
 */
#include "objcode/FileBytes.h"

namespace wb51::omf {

std::string UpperExtension(const std::string& fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

}  // namespace wb51::omf
