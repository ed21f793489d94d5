#pragma once
// The editor's text control: a QPlainTextEdit with the line numbers in a
// margin on its left, the caret's line highlighted, tab stops every eight
// characters and F3 as "find next" while it has the focus (elsewhere in
// the workbench F3 loads a module).
#include <QPlainTextEdit>

namespace wb51 {

class TSourceEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TSourceEdit(QWidget* parent = nullptr);

  // Width the line-number margin needs for the current line count.
  int LineNumberWidth() const;
  // Text of the margin for a 0-based line.
  static QString LineNumberText(int line) { return QString::number(line + 1); }
  QWidget* LineNumberArea() const { return Margin; }
  // Applies a font to the text and the margin, and the tab stops with it.
  void SetEditorFont(const QFont& font);

 signals:
  void FindNextRequested();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TLineNumberArea;
  void PaintMargin(QPaintEvent* event);
  void UpdateMarginWidth();
  void UpdateMargin(const QRect& rect, int dy);
  void HighlightCaretLine();

  QWidget* Margin;
};

}  // namespace wb51
