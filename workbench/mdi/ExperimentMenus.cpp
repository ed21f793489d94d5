/*
 * Turns the software and hardware experiment tables into two submenus. Each table row becomes an
 * action whose data holds its row index, and triggering the action passes that row's Entry to the
 * handler given.
 */
#include "mdi/ExperimentMenus.h"

#include <QAction>
#include <QMenu>

namespace wb51 {

QString SoftwareExperimentMenuTitle() { return QStringLiteral("设置PC（软件实验）"); }
QString HardwareExperimentMenuTitle() { return QStringLiteral("设置PC（硬件实验）"); }

void FillExperimentMenu(QMenu* menu, std::span<const TExperiment> table, TExperimentHandler onChosen) {
  for (size_t i = 0; i < table.size(); ++i) {
    QAction* a = menu->addAction(QString::fromUtf8(table[i].Caption));
    a->setData(static_cast<int>(i));
    // One handler per table: the tag picks the row.
    QObject::connect(a, &QAction::triggered, menu, [a, table, onChosen] {
      const int row = a->data().toInt();
      // An index outside the table or an empty handler makes the click do nothing.
      if (row >= 0 && static_cast<size_t>(row) < table.size() && onChosen)
        onChosen(table[static_cast<size_t>(row)].Entry);
    });
  }
}

TExperimentMenus AddExperimentSubmenus(QMenu* menu, QWidget* parent, const TExperimentHandler& onChosen) {
  TExperimentMenus m;
  // The submenus are parented to parent, which owns and deletes them; adding them to menu does not
  // change that.
  m.Software = new QMenu(SoftwareExperimentMenuTitle(), parent);
  m.Software->setObjectName(QStringLiteral("MenuSoftwareExperiments"));
  FillExperimentMenu(m.Software, SoftwareExperimentTable(), onChosen);
  m.Hardware = new QMenu(HardwareExperimentMenuTitle(), parent);
  m.Hardware->setObjectName(QStringLiteral("MenuHardwareExperiments"));
  FillExperimentMenu(m.Hardware, HardwareExperimentTable(), onChosen);
  menu->addMenu(m.Software);
  menu->addMenu(m.Hardware);
  return m;
}

}  // namespace wb51
