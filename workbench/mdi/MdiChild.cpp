#include "mdi/MdiChild.h"

#include <QCloseEvent>

namespace wb51 {

TMdiChild::TMdiChild(IChildHost& host, std::optional<TViewKind> kind, QWidget* parent)
    : QWidget(parent), ChildHost(host), Kind(kind) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TMdiChild::~TMdiChild() { ChildHost.ChildClosed(this); }

QMdiSubWindow* TMdiChild::Frame() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void TMdiChild::closeEvent(QCloseEvent* event) {
  if (!CloseQuery()) {
    event->ignore();
    return;
  }
  // Bounds are stored now, while the frame still reports its state; the
  // frame is deleted right after this close.
  if (auto* frame = qobject_cast<TChildFrame*>(parentWidget())) frame->StoreBounds();
  // The slot is free at once, not only when the deferred deletion runs.
  ChildHost.ChildClosed(this);
  event->accept();
}

TChildFrame::TChildFrame(TMdiChild* child) : ChildWidget(child) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(child);
  setWindowTitle(child->windowTitle());
  setWindowIcon(child->Host().ChildIcon());
  connect(child, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
}

TChildFrame::~TChildFrame() { StoreBounds(); }

void TChildFrame::StoreBounds() {
  if (Stored || !ChildWidget) return;
  Stored = true;
  const std::optional<TViewKind> record = ChildWidget->BoundsRecord();
  if (!record) return;
  // Minimised or maximised windows keep the bounds stored before.
  if (isMinimized() || isMaximized()) return;
  ChildWidget->Host().StoreViewBounds(*record, geometry());
}

}  // namespace wb51
