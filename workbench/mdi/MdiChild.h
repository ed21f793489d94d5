#pragma once
// Base class of every child window of the workbench frame. A child window
// is the widget inside a QMdiSubWindow; it tells the frame which view slot
// it fills, which menus it brings for merging into the frame's menu bar,
// where its bounds are remembered and whether it may close. It knows the
// frame only through IChildHost.
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "mdi/ChildHost.h"
#include "mdi/MenuGroups.h"
#include "project/ViewKind.h"

namespace wb51 {

class TMdiChild : public QWidget {
  Q_OBJECT
 public:
  // kind: the view slot this window fills; none for editor windows.
  TMdiChild(IChildHost& host, std::optional<TViewKind> kind, QWidget* parent = nullptr);
  ~TMdiChild() override;

  std::optional<TViewKind> ViewKind() const { return Kind; }
  IChildHost& Host() const { return ChildHost; }

  // The menus merged into the frame's menu bar while this child is active.
  virtual QList<TMenuGroup> MergeMenus() const { return {}; }

  // Asked before the window (or the whole workbench) closes; false keeps it
  // open. Editors ask whether to save here.
  virtual bool CloseQuery() { return true; }

  // Which saved bounds this window restores at creation and stores at
  // destruction; none when it does not remember its bounds.
  virtual std::optional<TViewKind> BoundsRecord() const { return Kind; }

  // Refresh hooks of the execution commands: re-read what the window shows
  // from the target image, and show it again marking changed values.
  virtual void RefreshFromTarget() {}
  virtual void RepaintView() { update(); }

  // The sub-window that frames this child in the MDI area, once added.
  QMdiSubWindow* Frame() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  IChildHost& ChildHost;
  std::optional<TViewKind> Kind;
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
