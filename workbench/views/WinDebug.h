#pragma once
// The debug window: follows the program on the target in one of three view
// modes (source, source mixed with disassembly, disassembly), with a gutter
// of run-line dots, breakpoint marks, the current-PC pointer and line
// numbers. The caret row supplies the address of the run-to-cursor,
// PC-equals-current-address and set-or-clear-breakpoint commands; a left
// click in the gutter toggles a breakpoint. There is at most one debug
// window, held in the main window's view slot 3.
//
// The view logic lives in TDebugViewModel; this class paints it and routes
// keys, mouse and scroll bars to it.
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "mdi/MdiChild.h"
#include "mdi/NumberInput.h"
#include "views/DebugViewModel.h"

class QAction;
class QActionGroup;
class QMenu;
class QScrollBar;
class QWheelEvent;

namespace wb51 {

class ITargetReader;
class TCPU;
class TDefModuleInfo;
class TDebugGutter;
class TDebugText;
class TOmf;

// What the debug window reads and which frame commands its pop-up menu
// offers around its own entries.
struct TDebugWindowContext {
  TCPU& Cpu;
  const TOmf& Omf;
  TLongIntList& Breakpoints;
  ITargetReader& Reader;
  INumberInput& Numbers;
  // Owner of the pop-up menu. A command chosen in it may wait for a run in
  // a nested event loop, during which the window can be closed or replaced
  // by a program load; the menu must outlive that wait.
  QWidget* PopupOwner = nullptr;
  QList<QAction*> PopupHead;      // frame commands above the view entries
  QList<QAction*> PopupCommands;  // frame commands below the view entries
};

class TWinDebug : public TMdiChild {
  Q_OBJECT
 public:
  TWinDebug(IChildHost& host, const TDebugWindowContext& context);
  ~TWinDebug() override;

  // ---- Facts for the execution commands ----
  TViewMode ViewMode() const { return Model->ViewMode(); }
  // Restores a mode (the reset command) and repaints.
  void SetViewMode(TViewMode mode);
  // Code address of the caret row, -1 when that row has no code.
  int CaretAddress() const { return Model->CaretAddress(); }
  // The current module's source is an assembler file (".ASM", any case).
  bool ShowsAsmSource() const;
  const TDefModuleInfo* CurrentModule() const { return Model->CurrentModule(); }

  // ---- Operations offered to the main window and other views ----
  // The whole ShowPCInDebug step: gutter, follow the PC (again after a
  // fall-back to disassembly), gutter.
  void ShowPC(uint16_t pc);
  void FollowAddress(uint16_t address);
  void RepaintGutter();
  void RepaintText();
  // Drops every reference into the loaded program.
  void ResetView();
  void ReloadCode();
  // Shows a module from its first line in the current mode (module browser).
  void ShowModule(const TDefModuleInfo* module);
  void ToggleBreakpointAtRow(int row);
  // Shows a module's source and selects source view (program loading).
  void ShowModuleSource(const TDefModuleInfo* module);

  TDebugViewModel& ViewModel() const { return *Model; }
  QWidget* PBInfo() const;
  QWidget* PBDebug() const;
  QScrollBar* SBVScroll() const { return VScroll; }
  QScrollBar* SBHScroll() const { return HScroll; }
  QMenu* PopupMenu() const { return Popup; }
  QMenu* EditMenu() const { return MenuEdit; }
  QAction* WindowAction(const QString& name) const;

  QList<TMenuGroup> MergeMenus() const override;
  void RepaintView() override;
  QSize sizeHint() const override { return {454, 285}; }

 signals:
  // A view-mode command was chosen.
  void ViewModeChanged();
  // Esc reached the window while no Stop command took it.
  void StopRequested();
  // An experiment of the pop-up menu was chosen: its entry address.
  void SetPCRequested(uint16_t pc);
  // The pop-up menu is about to open (the frame brings its commands' states
  // up to date).
  void ContextMenuAboutToShow();
  // The window is shown for the first time and wants the target's state.
  void RefreshRequested();

 public:
  // The three gutter marks, drawn at their fixed sizes (16 x 11, 16 x 10, 4 x 4).
  static QPixmap BreakpointBitmap();
  static QPixmap CurrentPCBitmap();
  static QPixmap RunLineBitmap();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TDebugGutter;
  friend class TDebugText;
  void CreateActions();
  void CreatePopup(const TDebugWindowContext& context);
  void UpdateCommands();
  void SyncScrollBars();
  void PaintGutter(QPainter& painter);
  // Each built row's text (with its line number) and marks, for screen readers.
  QList<QPair<QString, QString>> AccessibleRows() const;
  void PaintText(QPainter& painter);
  void GutterClicked(QPoint pos);
  void TextClicked(QPoint pos, Qt::MouseButton button, QPoint globalPos);
  void KeyPressed(QKeyEvent* event);
  void Wheel(QWheelEvent* event);
  void ShowPopup(QPoint globalPos);
  void VerticalAction(int action);
  void MeasureFont();
  void UpdateRowCount();
  void SetShowAddr();
  void ShowFromPC();
  int VisibleColumns() const;

  TCPU& Cpu;
  ITargetReader& Reader;
  INumberInput& Numbers;
  std::unique_ptr<TDebugViewModel> Model;
  TDebugGutter* Gutter = nullptr;
  TDebugText* Text = nullptr;
  QScrollBar* VScroll = nullptr;
  QScrollBar* HScroll = nullptr;
  QMenu* Popup = nullptr;
  QMenu* MenuEdit = nullptr;
  QActionGroup* ModeGroup = nullptr;
  QAction* ACDebugSource = nullptr;
  QAction* ACDebugMix = nullptr;
  QAction* ACDebugASM = nullptr;
  QAction* ASetShowAddr = nullptr;
  QAction* AShowFromPC = nullptr;
  QAction* AActionReload = nullptr;
  QPixmap BmpBreakpoint;
  QPixmap BmpCurrentPC;
  QPixmap BmpRunLine;
  bool Shown = false;
  bool Syncing = false;
  bool Painting = false;
};

}  // namespace wb51
