#pragma once
// A memory window, one of two (view kinds Memory1 and Memory2): one of the
// four memory spaces (program memory, external data memory, internal RAM,
// the SFR area) as a table of 16 bytes per row, bytes changed by the last
// run or step in red, overwritten digit by digit in place (each byte goes
// to the image and the emulator at once). The space is chosen in its Edit
// menu, merged into the frame's menu bar while it is active, and in its
// pop-up menu.
//
// The logic lives in TMemoryViewModel; this window paints the table (only
// the cells a refresh changed), moves the caret and routes keys, mouse and
// scroll bars to the model.
#include <QPointer>
#include <memory>

#include "mdi/MdiChild.h"
#include "mdi/NumberInput.h"
#include "views/MemoryViewModel.h"
#include "views/PaintedRowsAccessible.h"

class QAction;
class QMenu;
class QScrollBar;

namespace wb51 {

class ITargetReader;
class TCPU;
class TMemoryGrid;

// What a memory window reads and whom it asks for an address.
struct TMemoryWindowContext {
  TCPU& Cpu;
  const TCPU& Previous;
  ITargetReader& Reader;
  INumberInput& Numbers;
};

class TWinMemory : public TMdiChild {
  Q_OBJECT
 public:
  // number: 1 or 2.
  TWinMemory(IChildHost& host, const TMemoryWindowContext& context, int number);
  ~TWinMemory() override;

  int Number() const { return MemoryNumber; }
  int Space() const { return static_cast<int>(Model->Space()); }
  // The space commands: set the space, Reload, repaint.
  void SetSpace(int space);
  TMemoryViewModel& ViewModel() const { return *Model; }

  // After a stop: data spaces are read again; program memory is not (the
  // program does not change it, and reading it would slow every step).
  void RefreshFromTarget() override;
  // Marks the changes against the snapshot and repaints those cells.
  void RepaintView() override;
  // After the emulator was initialised: program memory is read again.
  void TargetWasReset();
  // Shows from an address (its low four bits cleared).
  void SetStartAddress(uint32_t address);
  // The address input for the start address (ActionSetStartAddr).
  void AskStartAddress();
  void Reload();

  QList<TMenuGroup> MergeMenus() const override;
  QMenu* EditMenu() const { return MenuEdit; }
  QMenu* PopupMenu() const { return Popup; }
  QAction* WindowAction(const QString& name) const;
  QWidget* Grid() const;
  QScrollBar* SBVScroll() const { return VScroll; }
  QScrollBar* SBHScroll() const { return HScroll; }
  // Cells drawn since the window was created (benchmarks check that a
  // refresh repaints only what changed).
  long CellsPainted() const;
  QSize sizeHint() const override { return {478, 171}; }

 signals:
  // A byte of program memory was typed (the debug window shows code).
  void CodeChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class TMemoryGrid;
  void CreateActions();
  void SyncScrollBars();
  void UpdateCaption();
  void VerticalAction(int action);

  std::unique_ptr<TMemoryViewModel> Model;
  INumberInput& Numbers;
  int MemoryNumber;
  TMemoryGrid* GridWidget = nullptr;
  QScrollBar* VScroll = nullptr;
  QScrollBar* HScroll = nullptr;
  QMenu* MenuEdit = nullptr;
  QMenu* Popup = nullptr;
  QList<QAction*> SpaceActions;
  bool Shown = false;
  bool Syncing = false;
};

}  // namespace wb51
