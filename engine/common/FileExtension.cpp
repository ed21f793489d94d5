/*
 * Takes the extension from the last component only, so "dir.v1\\file" gives an empty result
 * because its dot lies before the separator.
 */
#include "common/FileExtension.h"

namespace wb51 {

std::string UpperCaseExtension(std::string_view fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(fileName.substr(dot));
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

}  // namespace wb51
