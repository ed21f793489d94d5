#pragma once
// Drives a modal dialog from inside its own event loop.
#include <QDialog>
#include <QTimer>

namespace wb51::test {

// Runs `act` inside the dialog's modal loop; a fallback closes the dialog so
// a broken test fails instead of hanging.
template <class F>
void WhileModal(QDialog& dlg, F act) {
  QTimer::singleShot(0, &dlg, act);
  QTimer::singleShot(5000, &dlg, [&dlg] {
    if (dlg.isVisible()) dlg.done(-1);
  });
}

}  // namespace wb51::test
