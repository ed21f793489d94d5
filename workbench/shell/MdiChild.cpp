#include "shell/MdiChild.h"

#include <QCloseEvent>

#include "shell/MainForm.h"

namespace wb51 {

TMdiChild::TMdiChild(TMainForm& main, int kind, QWidget* parent) : QWidget(parent), Main(main), Kind(kind) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TMdiChild::~TMdiChild() { Main.ChildDestroyed(this); }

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
  Main.ChildDestroyed(this);
  event->accept();
}

TChildFrame::TChildFrame(TMdiChild* child) : ChildWidget(child) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(child);
  setWindowTitle(child->windowTitle());
  setWindowIcon(child->MainForm().windowIcon());
  connect(child, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
}

TChildFrame::~TChildFrame() { StoreBounds(); }

void TChildFrame::StoreBounds() {
  if (Stored || !ChildWidget) return;
  Stored = true;
  const int record = ChildWidget->BoundsRecord();
  if (record < 0) return;
  // Minimised or maximised windows keep the bounds stored before.
  if (isMinimized() || isMaximized()) return;
  ChildWidget->MainForm().StoreViewBounds(record, geometry());
}

}  // namespace wb51
