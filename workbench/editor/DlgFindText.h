#pragma once
// The editor's find dialog "查找字符串" and go-to-line dialog "参数对话框".
// One of each serves every editor window of a frame (Shared), and both keep
// their last contents between uses.
#include <QDialog>

#include "editor/EditorSearchModel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wb51 {

class TDlgFindText : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgFindText(QWidget* parent = nullptr);
  // The frame's one find dialog, made on first use.
  static TDlgFindText* Shared(QWidget* frame);

  // Shows it modally; true on "&OK".
  bool Execute();
  QString Text() const;
  TFindOptions Options() const;

  QLineEdit* EFindText;
  QCheckBox* CBWholeWord;
  QCheckBox* CBMatchCase;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
};

class TDlgInputLine : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgInputLine(QWidget* parent = nullptr);
  static TDlgInputLine* Shared(QWidget* frame);

  // Shows it modally for a text of lineCount lines (the field reaches at
  // least line 10000); true on "&OK".
  bool Execute(int lineCount);
  // The 1-based line chosen.
  int Line() const;

  QSpinBox* SELine;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
};

}  // namespace wb51
