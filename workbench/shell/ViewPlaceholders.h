#pragma once
// Minimal stand-ins for the register, memory, debug, variable and build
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

// The debug window's facts the execution commands ask for.
class TWinDebug : public TMdiChild {
  Q_OBJECT
 public:
  static constexpr int Kind = 3;
  explicit TWinDebug(TMainForm& main);
  // 0 source, 1 mixed, 2 disassembly.
  int ViewMode() const { return Mode; }
  void SetViewMode(int mode) { Mode = mode; }
  // Code address of the caret row, -1 when that row has no code.
  int CaretAddress() const { return -1; }
  // True when the module shown in source view has an ".ASM" source.
  bool ShowsAsmSource() const { return false; }

 private:
  int Mode = 2;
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
