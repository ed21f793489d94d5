#pragma once
// The variable window "变量": the names the user watches, each shown with
// its memory space, type and current value, resolved in the scope of the
// program counter (a local of the function being executed hides a global
// of the same name). Names are added, deleted and cleared through its Edit
// menu (merged into the frame's menu bar while it is active) and the
// list's pop-up menu; the frame's 增加变量 command adds through AddName.
//
// The logic lives in TVariableViewModel.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "mdi/MdiChild.h"
#include "views/VariableViewModel.h"

class QAction;
class QListWidget;
class QMenu;

namespace wb51 {

class ITargetReader;
class TCPU;
class TOmf;

struct TVariableWindowContext {
  const TOmf& Omf;
  TCPU& Cpu;
  ITargetReader& Reader;
  // The one-line input box "输入对话框" with a prompt; nullopt when cancelled.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt)> AskText;
  // Whether the lines show the symbols' addresses (the load-information
  // command is visible); null: never.
  std::function<bool()> ShowAddresses;
};

class TWinVariable : public TMdiChild {
  Q_OBJECT
 public:
  TWinVariable(IChildHost& host, const TVariableWindowContext& context);

  // Asks for a name ("输入变量:") and appends it as typed; false when cancelled.
  bool AddName();
  void AppendName(const QString& name);
  // Removes the selected line's name; clears the list.
  void DeleteSelected();
  void ClearNames();
  // Every name resolved again at the PC, its value read; only lines whose
  // text changed are touched.
  void Refresh();
  void RefreshFromTarget() override { Refresh(); }
  void RepaintView() override;

  const TVariableViewModel& ViewModel() const { return *Model; }
  QListWidget* LBVariabl() const { return List; }
  QList<TMenuGroup> MergeMenus() const override;
  QMenu* EditMenu() const { return MenuEdit; }
  QMenu* PopupMenu() const { return Popup; }
  QAction* WindowAction(const QString& name) const;
  QSize sizeHint() const override { return {198, 171}; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void UpdateCommands();

  std::unique_ptr<TVariableViewModel> Model;
  TVariableWindowContext Context;
  QListWidget* List = nullptr;
  QMenu* MenuEdit = nullptr;
  QMenu* Popup = nullptr;
  QAction* AAdd = nullptr;
  QAction* ADelete = nullptr;
  QAction* AClear = nullptr;
  QAction* AReload = nullptr;
  bool Shown = false;
};

}  // namespace wb51
