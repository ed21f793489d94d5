#pragma once
// File-name extensions of the loaders. Names taken from object files may
// carry either separator, whatever the host platform.
#include <string>

#include "common/FileBytes.h"

namespace wb51::omf {

// The extension of a file name, upper-cased (ASCII): from its last "." in
// its last path component (slash or back slash separated); empty when it
// has none.
std::string UpperExtension(const std::string& fileName);

}  // namespace wb51::omf
