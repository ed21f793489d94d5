#pragma once
// The register window (for now an empty child window of the right caption
// in its view slot).
#include "mdi/MdiChild.h"

namespace wb51 {

class TWinRegist : public TMdiChild {
  Q_OBJECT
 public:
  explicit TWinRegist(IChildHost& host);
};

}  // namespace wb51
