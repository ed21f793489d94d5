#pragma once
// The typing filter of the workbench's hexadecimal entry fields (the number
// input dialog, memory and register edits). A typed blank is dropped; a
// typed character from '0' upward that is not a hexadecimal digit is
// dropped; control keys and the printable characters below '0' (such as '-'
// and '.') pass. Only typing is filtered: pasted text is not.
//
//   THexTypingFilter::Install(lineEdit);   // or a QComboBox: its line edit is filtered
#include <QObject>

class QWidget;

namespace wb51 {

// The rule for one typed character.
bool HexTypingAccepts(char32_t c);

class THexTypingFilter : public QObject {
  Q_OBJECT
 public:
  explicit THexTypingFilter(QObject* parent = nullptr);

  // Installs a filter (owned by the widget) on the widget, or on the line
  // edit of an editable combo box. Returns the filter.
  static THexTypingFilter* Install(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace wb51
