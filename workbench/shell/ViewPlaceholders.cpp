/*
 * Builds the simple register, memory, variable and build-message child windows. Each constructor
 * hands its view kind to TMdiChild and sets an object name and caption. The memory window also
 * owns an Edit menu of four mutually exclusive space choices, offered for merging in menu group 3.
 * The build-message window is filled by a single list widget.
 */
#include "shell/ViewPlaceholders.h"

#include <QAction>
#include <QActionGroup>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include "shell/MainForm.h"

namespace wb51 {

TWinRegist::TWinRegist(TMainForm& main) : TMdiChild(main, Kind) {
  setObjectName(QStringLiteral("WinRegist"));
  setWindowTitle(QStringLiteral("寄存器(%1)").arg(TMainForm::ProductTitle()));
}

namespace {
const char* const kSpaceCaptions[] = {"程序存储区", "数据存储区", "CPU内部存储区", "特殊寄存器区"};
const char* const kSpaceActions[] = {"程序存储区(&O)", "数据存储区(&A)", "CPU内部存储区(&I)", "特殊寄存器区(&R)"};
}  // namespace

// Any number but 2 becomes 1 for both the view kind and MemoryNumber: 0 or 3 give 1.
TWinMemory::TWinMemory(TMainForm& main, int number)
    : TMdiChild(main, number == 2 ? 2 : 1), MemoryNumber(number == 2 ? 2 : 1) {
  setObjectName(QStringLiteral("WinMemory%1").arg(MemoryNumber));
  EditMenu = new QMenu(QStringLiteral("编辑(&E)"), this);
  auto* group = new QActionGroup(EditMenu);
  // The space index is at once the action's data, its position in EditMenu and the index into both
  // caption tables. SetSpace relies on the three staying aligned.
  for (int space = 0; space < 4; ++space) {
    QAction* a = EditMenu->addAction(QString::fromUtf8(kSpaceActions[space]));
    a->setCheckable(true);
    a->setData(space);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, space] { SetSpace(space); });
  }
  // Gives a new window its caption and checked choice before any action is triggered.
  SetSpace(0);
}

// Requires space in 0 to 3, since it indexes the caption table and the menu's actions directly.
void TWinMemory::SetSpace(int space) {
  MemorySpace = space;
  setWindowTitle(QString::fromUtf8(kSpaceCaptions[space]));
  EditMenu->actions().at(space)->setChecked(true);
}

QList<TMenuGroup> TWinMemory::MergeMenus() const { return {{3, EditMenu}}; }

TWinVariable::TWinVariable(TMainForm& main) : TMdiChild(main, Kind) {
  setObjectName(QStringLiteral("WinVariable"));
  setWindowTitle(QStringLiteral("变量"));
}

TWinCompileLinkMsg::TWinCompileLinkMsg(TMainForm& main) : TMdiChild(main, Kind) {
  setObjectName(QStringLiteral("WinCompileLinkMsg"));
  setWindowTitle(QStringLiteral("编译连接结果信息"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Lines = new QListWidget(this);
  layout->addWidget(Lines);
}

}  // namespace wb51
