#pragma once
// A memory window, one of two (view kinds Memory1 and Memory2), showing one
// of four memory spaces chosen in its Edit menu (for now without content).
#include "mdi/MdiChild.h"

class QMenu;

namespace wb51 {

class TWinMemory : public TMdiChild {
  Q_OBJECT
 public:
  // number: 1 or 2.
  TWinMemory(IChildHost& host, int number);
  int Number() const { return MemoryNumber; }
  int Space() const { return MemorySpace; }
  void SetSpace(int space);
  QList<TMenuGroup> MergeMenus() const override;

 private:
  int MemoryNumber;
  int MemorySpace = 0;
  QMenu* EditMenu = nullptr;
};

}  // namespace wb51
