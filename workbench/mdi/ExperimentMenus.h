#pragma once
// The two experiment submenus "设置PC（软件实验）" and "设置PC（硬件实验）".
// Each entry is captioned from its table row and tagged (QAction::data)
// with the row index; choosing it reports the row's entry address, and the
// receiver sets the PC, shows it in the debug window and repaints the views
// (as for setting the PC by hand).
//
// Main window (Debug menu, submenus hidden there):
//   auto pair = AddExperimentSubmenus(debugMenu, this, [this](uint16_t entry) { SetPC(entry); });
//   pair.Software->menuAction()->setVisible(false);
//   pair.Hardware->menuAction()->setVisible(false);
// Debug window pop-up: the same call on its pop-up menu, left visible.
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

#include "mdi/ExperimentTables.h"

class QMenu;
class QWidget;

namespace wb51 {

QString SoftwareExperimentMenuTitle();  // "设置PC（软件实验）"
QString HardwareExperimentMenuTitle();  // "设置PC（硬件实验）"

using TExperimentHandler = std::function<void(uint16_t entry)>;

// Appends one entry per row to menu; each runs onChosen with the entry
// address of the row its tag names.
void FillExperimentMenu(QMenu* menu, std::span<const TExperiment> table, TExperimentHandler onChosen);

struct TExperimentMenus {
  QMenu* Software = nullptr;
  QMenu* Hardware = nullptr;
};

// Creates both submenus (children of parent, object names
// "MenuSoftwareExperiments" and "MenuHardwareExperiments"), fills them and
// appends them to menu, software first.
TExperimentMenus AddExperimentSubmenus(QMenu* menu, QWidget* parent, const TExperimentHandler& onChosen);

}  // namespace wb51
