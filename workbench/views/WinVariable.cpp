/*
 * Builds the variable window around one list widget, which also takes the window's focus. Four
 * actions are shared by the Edit menu and the pop-up menu. Every edit (add, delete, clear) goes to
 * the TVariableViewModel and then through Refresh. Refresh asks the model for the indexes of
 * changed lines and patches only those items. UpdateCommands keeps the Delete, Clear and Refresh
 * actions' enabled state in step with the list. It runs before either menu opens and whenever the
 * current row changes. The first Refresh waits for the first show.
 */
#include "views/WinVariable.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include "mdi/ViewKinds.h"
#include "views/ViewFont.h"

namespace wb51 {

TWinVariable::TWinVariable(IChildHost& host, const TVariableWindowContext& context)
    : TMdiChild(host, TViewKind::Variable),
      Model(std::make_unique<TVariableViewModel>(context.Omf, context.Cpu, context.Reader)),
      Context(context) {
  setObjectName(QStringLiteral("WinVariable"));
  setWindowTitle(QStringLiteral("变量"));
  setAccessibleName(QStringLiteral("变量"));
  List = new QListWidget(this);
  List->setObjectName(QStringLiteral("LBVariabl"));
  List->setAccessibleName(QStringLiteral("变量列表"));
  List->setFont(ViewFont());
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  List->setUniformItemSizes(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(List);
  setFocusProxy(List);
  CreateActions();
  // The enabled state is recomputed before the menu opens. The point is in viewport coordinates,
  // so it is mapped from the viewport to place the menu.
  connect(List, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateCommands();
    Popup->popup(List->viewport()->mapToGlobal(at));
  });
  connect(List, &QListWidget::currentRowChanged, this, [this] { UpdateCommands(); });
  UpdateCommands();
  resize(sizeHint());
}

void TWinVariable::CreateActions() {
  // Each action is also added to the window itself, which is what lets WindowAction find it by
  // object name.
  auto make = [this](const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    addAction(a);
    return a;
  };
  AAdd = make("ActionAdd", "增加(&A)");
  connect(AAdd, &QAction::triggered, this, [this] { AddName(); });
  ADelete = make("ActionDelete", "删除(&D)");
  connect(ADelete, &QAction::triggered, this, [this] { DeleteSelected(); });
  AClear = make("ActionClear", "清除(&C)");
  connect(AClear, &QAction::triggered, this, [this] { ClearNames(); });
  AReload = make("ActionReload", "刷新(&R)");
  connect(AReload, &QAction::triggered, this, [this] { Refresh(); });
  MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
  MenuEdit->setObjectName(QStringLiteral("MenuVariableEdit"));
  connect(MenuEdit, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
  Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("PopupVariable"));
  Popup->setAccessibleName(QStringLiteral("变量窗口菜单"));
  // Both menus hold the same action objects, so one setEnabled call updates the item in both.
  for (QMenu* menu : {MenuEdit, Popup}) {
    menu->addActions({AAdd, ADelete, AClear});
    menu->addSeparator();
    menu->addAction(AReload);
  }
}

// Linear search over the window's actions; null when no name matches.
QAction* TWinVariable::WindowAction(const QString& name) const {
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

QList<TMenuGroup> TWinVariable::MergeMenus() const { return {{ViewKindInfo(TViewKind::Variable).MenuGroup, MenuEdit}}; }

void TWinVariable::UpdateCommands() {
  const int row = List->currentRow();
  // A current row alone is not enough: it must be in range and its item must still be selected. A
  // row left current after the selection is cleared therefore does not enable Delete.
  ADelete->setEnabled(row >= 0 && row < List->count() && List->currentItem() && List->currentItem()->isSelected());
  AClear->setEnabled(List->count() > 0);
  AReload->setEnabled(List->count() > 0);
}

bool TWinVariable::AddName() {
  // A context without AskText behaves like a cancelled dialog: nothing is added and false is
  // returned.
  if (!Context.AskText) return false;
  const std::optional<QString> name = Context.AskText(QStringLiteral("输入对话框"), QStringLiteral("输入变量:"));
  if (!name) return false;
  AppendName(*name);
  return true;
}

void TWinVariable::AppendName(const QString& name) {
  Model->Add(name.toStdString());
  Refresh();
}

void TWinVariable::DeleteSelected() {
  const int row = List->currentRow();
  // A negative row, or a delete the model refuses, returns without a refresh.
  if (row < 0 || !Model->Delete(static_cast<size_t>(row))) return;
  Refresh();
}

void TWinVariable::ClearNames() {
  Model->Clear();
  Refresh();
}

void TWinVariable::Refresh() {
  // The address flag is read again on every refresh. A null ShowAddresses yields false.
  Model->ShowAddress = Context.ShowAddresses && Context.ShowAddresses();
  const std::vector<size_t> changed = Model->Refresh();
  const std::vector<std::string>& lines = Model->Lines();
  // The list follows the lines: surplus items go, new ones come, and only
  // items whose text changed are set again.
  while (List->count() > static_cast<int>(lines.size())) delete List->takeItem(List->count() - 1);
  // An index at or past the current count appends at the end. Example: with 3 items and changed
  // indexes {1, 3}, item 1 is retitled and a fourth item is appended. New lines land on their
  // right rows only when their indexes arrive in ascending order without gaps.
  for (size_t i : changed) {
    const QString text = QString::fromStdString(lines[i]);
    if (static_cast<int>(i) < List->count()) {
      List->item(static_cast<int>(i))->setText(text);
    } else {
      auto* item = new QListWidgetItem(text, List);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
  }
  UpdateCommands();
}

// Only repaints the list's viewport; the model is not refreshed and no values are read.
void TWinVariable::RepaintView() { List->viewport()->update(); }

void TWinVariable::showEvent(QShowEvent* event) {
  TMdiChild::showEvent(event);
  // Only the first show triggers a Refresh; later shows keep the lines as they were.
  if (Shown) return;
  Shown = true;
  Refresh();
}

}  // namespace wb51
