#pragma once
// The breakpoint browser: the user's breakpoints with the module and
// source line of each address, and buttons to add an address, delete one
// or clear all. It works on a copy of the breakpoint table; the frame
// takes the copy back only after OK.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "common/LongIntList.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace wb51 {

class INumberInput;
class TOmf;

class TDlgBrowseBreakPoint : public QDialog {
  Q_OBJECT
 public:
  // omf: where module and line of an address are looked up; numbers: the
  // number input for an added address (with the code labels).
  TDlgBrowseBreakPoint(const TOmf& omf, INumberInput& numbers, QWidget* parent = nullptr);

  // Copies the table into the working list and shows the dialog modally;
  // true when confirmed (Working() then holds the new table).
  bool Execute(const TLongIntList& table);
  const TLongIntList& Working() const { return List; }
  // The preset of the number input for an added address (the dialog's last
  // value); null: 0.
  std::function<uint32_t()> AddPreset;

  QTableWidget* SGBreakPoint;
  QLabel* LBreakNum;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnAdd;
  QPushButton* BtnDelete;
  QPushButton* BtnClear;

 private:
  void Fill();
  void Add();
  void Delete();

  const TOmf& Omf;
  INumberInput& Numbers;
  TLongIntList List;
};

}  // namespace wb51
