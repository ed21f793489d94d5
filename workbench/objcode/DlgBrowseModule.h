#pragma once
// The module browser: the modules of the loaded program, the code range,
// source file and source kind of the one selected, and the choice of the
// module the debug window shows. The frame presets the module the debug
// window shows and, after OK, shows the chosen one there.
#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace wb51 {

class TDefModuleInfo;
class TOmf;

class TDlgBrowseModule : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBrowseModule(QWidget* parent = nullptr);

  // Lists the program's modules ("NO NAME" for a module without a name),
  // selects the one shown (may be null) and shows the dialog modally.
  // True when confirmed with OK or a double click.
  bool Execute(const TOmf& omf, const TDefModuleInfo* shown);
  // The module selected when the dialog was confirmed; null when none.
  const TDefModuleInfo* SelectedModule() const;

  QListWidget* LBModule;
  QPlainTextEdit* MemoModuleAttrib;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 private:
  void ShowAttributes();

  const TOmf* Omf = nullptr;
};

}  // namespace wb51
