#include "views/WinMemory.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "mdi/ViewKinds.h"

namespace wb51 {

namespace {
const char* const SpaceCaptions[] = {"程序存储区", "数据存储区", "CPU内部存储区", "特殊寄存器区"};
const char* const SpaceActions[] = {"程序存储区(&O)", "数据存储区(&A)", "CPU内部存储区(&I)", "特殊寄存器区(&R)"};
}  // namespace

TWinMemory::TWinMemory(IChildHost& host, int number)
    : TMdiChild(host, number == 2 ? TViewKind::Memory2 : TViewKind::Memory1), MemoryNumber(number == 2 ? 2 : 1) {
  setObjectName(QStringLiteral("WinMemory%1").arg(MemoryNumber));
  EditMenu = new QMenu(QStringLiteral("编辑(&E)"), this);
  auto* group = new QActionGroup(EditMenu);
  for (int space = 0; space < 4; ++space) {
    QAction* a = EditMenu->addAction(QString::fromUtf8(SpaceActions[space]));
    a->setCheckable(true);
    a->setData(space);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, space] { SetSpace(space); });
  }
  SetSpace(0);
}

void TWinMemory::SetSpace(int space) {
  MemorySpace = space;
  setWindowTitle(QString::fromUtf8(SpaceCaptions[space]));
  EditMenu->actions().at(space)->setChecked(true);
}

QList<TMenuGroup> TWinMemory::MergeMenus() const { return {{ViewKindInfo(*ViewKind()).MenuGroup, EditMenu}}; }

}  // namespace wb51
