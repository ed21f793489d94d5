#pragma once
// Menu-merge groups. While a child window is active, a menu it brings
// replaces every frame menu of the same group; otherwise it goes in after
// the frame menus of the same or a lower group.
class QMenu;

namespace wb51 {

inline constexpr int MenuGroupFile = 0;        // the frame's File menu
inline constexpr int MenuGroupEdit = 2;        // the Edit menu of the debug window or an editor
inline constexpr int MenuGroupMemoryEdit = 3;  // the Edit menu of a memory, register or variable window
inline constexpr int MenuGroupFrame = 5;       // the frame's other menus
inline constexpr int NoMenuGroup = -1;

// A menu a child window contributes to the frame's menu bar while it is the
// active child.
struct TMenuGroup {
  int Group = 0;
  QMenu* Menu = nullptr;
};

}  // namespace wb51
