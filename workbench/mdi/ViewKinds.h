#pragma once
// Everything the frame knows about a view kind, in one table: the View
// menu's command, where the settings keep its bounds, whether it reopens at
// the next start and the menu-merge group of the menu it brings.
#include <span>

#include "mdi/MenuGroups.h"
#include "project/Option.h"
#include "project/ViewKind.h"

namespace wb51 {

struct TViewKindInfo {
  TViewKind Kind;
  const char* ActionName;             // the View menu's check item
  TWindowPlacement TOption::*Bounds;  // saved bounds in the settings
  bool ReopensAtStart;                // has an open-at-exit flag (TOption::ViewOpen)
  int MenuGroup;                      // merge group of the window's own menu; NoMenuGroup when it has none
};

// clang-format off
inline constexpr TViewKindInfo ViewKinds[ViewKindCount] = {
    {TViewKind::Regist,   "AViewRegist",   &TOption::RegisterWindow, true,  MenuGroupMemoryEdit},
    {TViewKind::Memory1,  "AViewMemory1",  &TOption::Memory1Window,  true,  MenuGroupMemoryEdit},
    {TViewKind::Memory2,  "AViewMemory2",  &TOption::Memory2Window,  true,  MenuGroupMemoryEdit},
    {TViewKind::Debug,    "AViewDebug",    &TOption::DebugWindow,    true,  MenuGroupEdit},
    {TViewKind::Stack,    "AViewStack",    &TOption::StackWindow,    true,  NoMenuGroup},
    {TViewKind::Variable, "AViewVariable", &TOption::VariableWindow, true,  MenuGroupMemoryEdit},
    {TViewKind::CLMsg,    "AViewCLMsg",    &TOption::MessageWindow,  false, NoMenuGroup},
    {TViewKind::Terminal, "AViewTerminal", &TOption::TerminalWindow, false, NoMenuGroup},
    {TViewKind::Ports,    "AViewPorts",    &TOption::PortsWindow,    false, NoMenuGroup},
};
// clang-format on

constexpr const TViewKindInfo& ViewKindInfo(TViewKind kind) { return ViewKinds[ViewIndex(kind)]; }

// The rows are in the order of the enum, so ViewKindInfo can index them.
static_assert([] {
  for (size_t i = 0; i < ViewKindCount; ++i)
    if (ViewIndex(ViewKinds[i].Kind) != i) return false;
  return true;
}());
// Exactly the kinds before the build-message window have an open flag.
static_assert([] {
  for (size_t i = 0; i < ViewKindCount; ++i)
    if (ViewKinds[i].ReopensAtStart != (i < TOption::ViewFlagCount)) return false;
  return true;
}());

}  // namespace wb51
