#pragma once
// The stack window: a child window with no content. It shows and refreshes
// nothing; like the other views it restores and stores its bounds.
#include "mdi/MdiChild.h"

namespace wb51 {

class TWinStack : public TMdiChild {
  Q_OBJECT
 public:
  explicit TWinStack(IChildHost& host);
};

}  // namespace wb51
