#pragma once
// The settings of the listing file "输出列表文件设置": the range of program
// memory as hexadecimal texts (each read with HexToInt and kept to its low
// 16 bits) and the columns to write (address, code bytes, mnemonic). The
// check boxes keep their state from one use to the next.
#include <QDialog>
#include <cstdint>

#include "mcu/ListingFile.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace wb51 {

class TDlgOutList : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgOutList(QWidget* parent = nullptr);

  // Presets the range, shows the dialog modally; true when confirmed (the
  // range and the columns are then read back).
  bool Execute(uint16_t start, uint16_t end);
  uint16_t RangeStart() const { return Start; }
  uint16_t RangeEnd() const { return End; }
  TListColumns Columns() const;

  QLineEdit* ECodeBegin;
  QLineEdit* ECodeEnd;
  QCheckBox* CBAddress;
  QCheckBox* CBCode;
  QCheckBox* CBASM;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void accept() override;

 private:
  uint16_t Start = 0xFFFF;
  uint16_t End = 0;
};

}  // namespace wb51
