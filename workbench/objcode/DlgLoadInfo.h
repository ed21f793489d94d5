#pragma once
// The load-information dialog: the whole debug-information tree of the
// loaded program as text (names, code ranges, every symbol, every source
// line with its address). Its command stays hidden in the delivered menus.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace wb51 {

class TOmf;

class TDlgLoadInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgLoadInfo(QWidget* parent = nullptr);

  // Fills the text from the program and shows the dialog modally.
  void Execute(const TOmf& omf);
  // Fills the text only.
  void Fill(const TOmf& omf);

  QPlainTextEdit* MemoInfo;
  QPushButton* BtnOK;
};

}  // namespace wb51
