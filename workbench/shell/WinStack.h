#pragma once
// The stack window: a child window with no content. It shows and refreshes
// nothing; like the other views it restores and stores its bounds.
#include "shell/MdiChild.h"

namespace wb51 {

class TWinStack : public TMdiChild {
  Q_OBJECT
 public:
  static constexpr int Kind = 4;
  explicit TWinStack(TMainForm& main);
};

}  // namespace wb51
