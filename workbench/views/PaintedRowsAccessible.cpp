/*
 * Gives Qt accessibility a list view of any widget that also derives from IPaintedRows. The
 * installed factory wraps such a widget in TPaintedListAccessible, whose children are
 * TPaintedRowAccessible items made on first request and kept by QAccessible id. Each row item
 * holds only a guarded widget pointer and its row number and asks the widget for text, description
 * and rectangle on every query, so nothing goes stale when the rows repaint or the widget is
 * destroyed.
 */
#include "views/PaintedRowsAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace wb51 {

namespace {

class TPaintedListAccessible;

// One painted row: a list item whose text is asked of the widget each time.
class TPaintedRowAccessible : public QAccessibleInterface {
 public:
  TPaintedRowAccessible(QWidget* widget, int row) : Widget(widget), Row(row) {}

  bool isValid() const override {
    const IPaintedRows* rows = Rows();
    // A row is valid only while the widget lives, is still an IPaintedRows, and its row count is
    // above this row; a list that shrank leaves its higher items invalid.
    return rows && Row < rows->AccessibleRowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return Widget ? Widget->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(Widget.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return Rows()->AccessibleRowText(Row);
    if (t == QAccessible::Description) return Rows()->AccessibleRowDescription(Row);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = Rows()->AccessibleRowRect(Row);
    // AccessibleRowRect is in widget coordinates, but accessibility reports screen coordinates, so
    // the top-left corner is mapped and the size is kept.
    return QRect(Widget->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    if (!isValid()) s.invalid = true;
    return s;
  }

 private:
  // Null once the widget is gone (or only its QWidget part is left).
  IPaintedRows* Rows() const { return Widget ? dynamic_cast<IPaintedRows*>(Widget.data()) : nullptr; }
  QPointer<QWidget> Widget;
  int Row;
};

// The widget as a list of its painted rows.
class TPaintedListAccessible : public QAccessibleWidget {
 public:
  TPaintedListAccessible(QWidget* widget, IPaintedRows* rows)
      : QAccessibleWidget(widget, QAccessible::List), Rows(rows) {}
  ~TPaintedListAccessible() override {
    // Entries of 0 are rows never asked for, so only interfaces that were registered get deleted.
    for (QAccessible::Id id : Ids)
      if (id) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return Rows->AccessibleRowCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Ids grows on demand: asking first for row 5 grows it to six entries, and rows 0 to 4 stay 0
    // until they are asked for.
    if (static_cast<size_t>(index) >= Ids.size()) Ids.resize(static_cast<size_t>(index) + 1, 0);
    QAccessible::Id& id = Ids[static_cast<size_t>(index)];
    // Each row interface is created once and then found by its id, so repeated queries return the
    // same object, which indexOfChild's pointer comparison relies on.
    if (!id) id = QAccessible::registerAccessibleInterface(new TPaintedRowAccessible(widget(), index));
    return QAccessible::accessibleInterface(id);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (size_t i = 0; i < Ids.size(); ++i)
      if (Ids[i] && QAccessible::accessibleInterface(Ids[i]) == child) return static_cast<int>(i);
    return -1;
  }
  // The point arrives in screen coordinates; the first row whose widget rectangle contains it
  // wins, searched from row 0.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (Rows->AccessibleRowRect(i).contains(local)) return child(i);
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    // The list's Value is the widget's current position; every other text comes from
    // QAccessibleWidget.
    if (t == QAccessible::Value) return Rows->AccessibleCurrent();
    return QAccessibleWidget::text(t);
  }

 private:
  IPaintedRows* Rows;
  mutable std::vector<QAccessible::Id> Ids;
};

QAccessibleInterface* PaintedRowsFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  // A QWidget without IPaintedRows gets nullptr here, so other factories or Qt's own interfaces
  // handle it.
  if (auto* rows = dynamic_cast<IPaintedRows*>(widget)) return new TPaintedListAccessible(widget, rows);
  return nullptr;
}

}  // namespace

void InstallPaintedRowsAccessible() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(PaintedRowsFactory);
}

}  // namespace wb51
