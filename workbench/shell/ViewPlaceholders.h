#pragma once
// Minimal stand-ins for the register, memory, variable and build
// message windows: each opens as an empty child window of the right caption
// and fills its view slot, so the frame's view commands, slots and bounds
// work before the full windows exist. Each class is replaced by its real
// window later.
#include <QString>

#include "shell/MdiChild.h"

class QAction;
class QListWidget;
class QMenu;

namespace wb51 {

class TWinRegist : public TMdiChild {
  Q_OBJECT
 public:
  static constexpr int Kind = 0;
  explicit TWinRegist(TMainForm& main);
};

class TWinMemory : public TMdiChild {
  Q_OBJECT
 public:
  // number: 1 or 2 (view kinds 1 and 2).
  TWinMemory(TMainForm& main, int number);
  int Number() const { return MemoryNumber; }
  int Space() const { return MemorySpace; }
  void SetSpace(int space);
  QList<TMenuGroup> MergeMenus() const override;

 private:
  int MemoryNumber;
  int MemorySpace = 0;
  QMenu* EditMenu = nullptr;
};

class TWinVariable : public TMdiChild {
  Q_OBJECT
 public:
  static constexpr int Kind = 5;
  explicit TWinVariable(TMainForm& main);
};

class TWinCompileLinkMsg : public TMdiChild {
  Q_OBJECT
 public:
  static constexpr int Kind = 6;
  explicit TWinCompileLinkMsg(TMainForm& main);
  QListWidget* List() const { return Lines; }

 private:
  QListWidget* Lines;
};

}  // namespace wb51
