#pragma once
// The file-type extension of a file name, the way every loader and the
// build compare it.
#include <string>
#include <string_view>

namespace wb51 {

// The extension of a file name upper-cased (ASCII): from its last "." in its
// last path component, the dot included; empty when it has none. Both "/"
// and "\" separate components on every platform, since names taken from
// object files and project files carry Windows separators.
std::string UpperCaseExtension(std::string_view fileName);

}  // namespace wb51
