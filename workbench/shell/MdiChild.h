#pragma once
// Base class of every child window of the workbench frame. A child window
// is the widget inside a QMdiSubWindow; it tells the frame which view slot
// it fills, which menus it brings for merging into the frame's menu bar,
// where its bounds are remembered and whether it may close.
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

class QMenu;

namespace wb51 {

class TMainForm;

// A menu a child window contributes to the frame's menu bar while it is the
// active child. A child menu whose group equals a frame menu's group replaces
// every frame menu of that group; the others are inserted in group order.
struct TMenuGroup {
  int Group = 0;
  QMenu* Menu = nullptr;
};

class TMdiChild : public QWidget {
  Q_OBJECT
 public:
  // kind: the view slot (0..6) this window fills, or -1 (editor windows).
  TMdiChild(TMainForm& main, int kind, QWidget* parent = nullptr);
  ~TMdiChild() override;

  int ViewKind() const { return Kind; }
  TMainForm& MainForm() const { return Main; }

  // The menus merged into the frame's menu bar while this child is active.
  virtual QList<TMenuGroup> MergeMenus() const { return {}; }

  // Asked before the window (or the whole workbench) closes; false keeps it
  // open. Editors ask whether to save here.
  virtual bool CloseQuery() { return true; }

  // Which saved bounds of the settings record this window restores at
  // creation and stores at destruction (numbered like TMainForm's view
  // kinds), or -1 when it does not remember its bounds.
  virtual int BoundsRecord() const { return Kind; }

  // Refresh hooks of the execution commands: re-read what the window shows
  // from the target image, and show it again marking changed values.
  virtual void RefreshFromTarget() {}
  virtual void RepaintView() { update(); }

  // The sub-window that frames this child in the MDI area, once added.
  QMdiSubWindow* Frame() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

  TMainForm& Main;

 private:
  int Kind;
};

// The MDI frame of one child window. It stores the child's bounds when it
// is destroyed (only in the normal state) while its geometry is still valid.
class TChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TChildFrame(TMdiChild* child);
  ~TChildFrame() override;
  TMdiChild* Child() const { return ChildWidget; }
  void StoreBounds();

 private:
  QPointer<TMdiChild> ChildWidget;
  bool Stored = false;
};

}  // namespace wb51
