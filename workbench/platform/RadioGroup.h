#pragma once
// A titled group of radio buttons with one selected item, addressed by
// index: a QGroupBox holding QRadioButtons tied by a QButtonGroup.
//
//   auto* rg = new TRadioGroup(QStringLiteral("R&AM"), {QStringLiteral("用户 RAM"), QStringLiteral("系统 RAM")}, this);
//   rg->setObjectName(QStringLiteral("RGEmlutorRAM"));
//   rg->SetItemIndex(1);
//   connect(rg, &TRadioGroup::ItemClicked, ...);
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace wb51 {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

  int Count() const;
  // Index of the selected item, -1 when none.
  int ItemIndex() const;
  // Selects an item; an index outside the items clears the selection.
  void SetItemIndex(int index);
  QRadioButton* Button(int index) const;
  QButtonGroup* Buttons() const { return Group; }

 signals:
  // The user clicked item `index`.
  void ItemClicked(int index);

 private:
  QButtonGroup* Group;
};

}  // namespace wb51
