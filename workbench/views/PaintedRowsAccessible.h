#pragma once
// Accessibility of widgets that paint their content themselves (the memory
// table): such a widget derives from IPaintedRows as well as QWidget, and
// screen readers and accessibility-driven tests then see it as a list whose
// items are its painted rows, each with its text and description, and its
// current position as the list's value.
//
//   class TMemoryGrid : public QWidget, public IPaintedRows { ... };
//   InstallPaintedRowsAccessible();   // once, before the first such widget
#include <QRect>
#include <QString>

namespace wb51 {

class IPaintedRows {
 public:
  virtual ~IPaintedRows() = default;
  virtual int AccessibleRowCount() const = 0;
  // What the row shows, as a reader should say it.
  virtual QString AccessibleRowText(int row) const = 0;
  // More about the row (which values are marked); may be empty.
  virtual QString AccessibleRowDescription(int /*row*/) const { return {}; }
  // The row's rectangle in the widget's coordinates.
  virtual QRect AccessibleRowRect(int row) const = 0;
  // Where the keyboard is (the value of the list); may be empty.
  virtual QString AccessibleCurrent() const { return {}; }
};

// Registers the accessibility factory for IPaintedRows widgets (idempotent).
void InstallPaintedRowsAccessible();

}  // namespace wb51
