/*
 * Builds a titled radio-button group whose items are addressed by index. Each button's id in the
 * QButtonGroup is its position in items, so checkedId, button(index) and idClicked all use item
 * indexes directly.
 */
#include "platform/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace wb51 {

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), Group(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    Group->addButton(b, i);
    layout->addWidget(b);
  }
  // idClicked is emitted only when a user clicks a button. setChecked does not emit it, so
  // SetItemIndex never raises ItemClicked.
  connect(Group, &QButtonGroup::idClicked, this, &TRadioGroup::ItemClicked);
}

int TRadioGroup::Count() const { return static_cast<int>(Group->buttons().size()); }

int TRadioGroup::ItemIndex() const { return Group->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = Group->button(index)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group cannot uncheck its checked button directly.
  if (QAbstractButton* cur = Group->checkedButton()) {
    // Exclusivity is lifted only for this one uncheck and then restored. This leaves no button
    // checked, so ItemIndex returns -1, as it does after SetItemIndex(-1).
    Group->setExclusive(false);
    cur->setChecked(false);
    Group->setExclusive(true);
  }
}

QRadioButton* TRadioGroup::Button(int index) const { return qobject_cast<QRadioButton*>(Group->button(index)); }

}  // namespace wb51
