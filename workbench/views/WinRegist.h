#pragma once
// The register window: the program counter and the visible registers of
// the register set, each as a raised name cell and a sunken value cell,
// values that differ from the snapshot taken before the last run or step
// drawn red. A click on a name asks for a new value. Its Edit menu (merged
// into the frame's menu bar while it is active) and its pop-up menu open
// the register manager, reload the built-in set and refresh the values.
//
// The cells are created once, with the window; a change of the register
// set closes the window and has the frame create it anew. The logic lives
// in TRegisterViewModel.
#include <QList>
#include <memory>

#include "mdi/MdiChild.h"
#include "mdi/NumberInput.h"
#include "views/RegisterViewModel.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace wb51 {

class ITargetReader;
class TCPU;

struct TRegistWindowContext {
  TCPU& Cpu;
  TCPU& Previous;  // holds the same register definitions as Cpu
  ITargetReader& Reader;
  INumberInput& Numbers;
};

class TWinRegist : public TMdiChild {
  Q_OBJECT
 public:
  TWinRegist(IChildHost& host, const TRegistWindowContext& context);

  // Captions and red marks of the value cells (only cells that changed are touched).
  void ShowRegisterValues();
  // The shown SFRs outside the stop record are read from the emulator
  // (nothing while the link is closed), then shown.
  void ReadRegisters();
  void RefreshFromTarget() override { ReadRegisters(); }
  void RepaintView() override { ShowRegisterValues(); }
  // A click on a name cell: asks for the value and stores it.
  void EditCell(int nameCell);

  const TRegisterViewModel& ViewModel() const { return *Model; }
  // The widget of cell k (a QPushButton for names, a QLabel for values).
  QWidget* CellWidget(int k) const;
  QList<TMenuGroup> MergeMenus() const override;
  QMenu* EditMenu() const { return MenuEdit; }
  QMenu* PopupMenu() const { return Popup; }
  QAction* WindowAction(const QString& name) const;
  QSize sizeHint() const override { return {300, 260}; }

 signals:
  // The register manager was asked for; the set is the frame's to change.
  void ManageRequested();
  // The built-in register set was asked for.
  void ReloadRequested();
  // The PC was edited (the debug window moves its mark).
  void PCChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateActions();
  void LayoutCells();
  void ShowCell(size_t k);

  std::unique_ptr<TRegisterViewModel> Model;
  ITargetReader& Reader;
  INumberInput& Numbers;
  QScrollArea* Scroll = nullptr;
  QWidget* Sheet = nullptr;
  QList<QWidget*> Widgets;
  QMenu* MenuEdit = nullptr;
  QMenu* Popup = nullptr;
  bool Shown = false;
};

}  // namespace wb51
