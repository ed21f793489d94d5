#pragma once
// What a child window needs from the frame that holds it: the frame lets go
// of a window that closes, and keeps the bounds a view window leaves
// behind. The main window implements it; tests may give their own.
#include <QIcon>
#include <QRect>

#include "project/ViewKind.h"

namespace wb51 {

class TMdiChild;

class IChildHost {
 public:
  virtual ~IChildHost() = default;
  // The window is closing or being destroyed: its view slot and the merged
  // menus let go of it. Called once or more; later calls do nothing.
  virtual void ChildClosed(TMdiChild* child) = 0;
  // Bounds of a view window in the normal state, kept for its next opening.
  virtual void StoreViewBounds(TViewKind kind, const QRect& bounds) = 0;
  // The icon child frames show.
  virtual QIcon ChildIcon() const = 0;
};

}  // namespace wb51
