#pragma once
// The variable window (for now an empty child window of the right caption
// in its view slot).
#include "mdi/MdiChild.h"

namespace wb51 {

class TWinVariable : public TMdiChild {
  Q_OBJECT
 public:
  explicit TWinVariable(IChildHost& host);
};

}  // namespace wb51
