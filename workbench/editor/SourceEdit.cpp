/*
 * Joins a QPlainTextEdit to a child margin widget that paints the line numbers. The constructor
 * connects blockCountChanged to resize the margin, updateRequest to scroll or repaint it, and
 * cursorPositionChanged to move the caret-line highlight. resizeEvent keeps the margin over the
 * viewport margin that UpdateMarginWidth reserves, and event with keyPressEvent claims plain F3
 * for the FindNextRequested signal.
 */
#include "editor/SourceEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace wb51 {

// The margin left of the text that shows the line numbers.
class TLineNumberArea : public QWidget {
 public:
  // The margin is a child of the editor and calls back into it for its width and its painting,
  // which is why TSourceEdit declares it a friend.
  explicit TLineNumberArea(TSourceEdit* edit) : QWidget(edit), Edit(edit) {
    setObjectName(QStringLiteral("LineNumbers"));
    setAccessibleName(QStringLiteral("行号"));
  }
  QSize sizeHint() const override { return QSize(Edit->LineNumberWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { Edit->PaintMargin(event); }

 private:
  TSourceEdit* Edit;
};

namespace {
const QColor MarginBackground(0xF0, 0xF0, 0xF0);
const QColor MarginText(0x80, 0x80, 0x80);
const QColor CaretLine(0xFF, 0xFF, 0xDC);
}  // namespace

// Margin is created in the initializer list, so it exists before the constructor calls
// UpdateMarginWidth and before any connected slot can run.
TSourceEdit::TSourceEdit(QWidget* parent) : QPlainTextEdit(parent), Margin(new TLineNumberArea(this)) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMarginWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, &TSourceEdit::UpdateMargin);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TSourceEdit::HighlightCaretLine);
  UpdateMarginWidth();
  HighlightCaretLine();
}

void TSourceEdit::SetEditorFont(const QFont& font) {
  setFont(font);
  document()->setDefaultFont(font);
  Margin->setFont(font);
  // Tab stops are in pixels, eight space widths of this font, so they must be set again with every
  // font.
  setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
  UpdateMarginWidth();
}

int TSourceEdit::LineNumberWidth() const {
  int digits = 1;
  // Digits of the highest line number, at least three: 9 and 999 lines both give 3, and 1000 gives
  // 4. 8 pixels of padding are added.
  for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
  digits = std::max(digits, 3);
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void TSourceEdit::UpdateMarginWidth() { setViewportMargins(LineNumberWidth(), 0, 0, 0); }

// A nonzero dy means the viewport scrolled vertically, so the margin scrolls by the same amount;
// otherwise only the strip beside the updated rectangle is repainted.
void TSourceEdit::UpdateMargin(const QRect& rect, int dy) {
  if (dy)
    Margin->scroll(0, dy);
  else
    Margin->update(0, rect.y(), Margin->width(), rect.height());
  // An update covering the whole viewport also checks the margin width again.
  if (rect.contains(viewport()->rect())) UpdateMarginWidth();
}

void TSourceEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  // The margin sits at the left of the contents rect, in the space the viewport margin leaves
  // free.
  Margin->setGeometry(QRect(r.left(), r.top(), LineNumberWidth(), r.height()));
}

void TSourceEdit::PaintMargin(QPaintEvent* event) {
  QPainter painter(Margin);
  painter.fillRect(event->rect(), MarginBackground);
  painter.setPen(MarginText);
  QTextBlock block = firstVisibleBlock();
  // Starts at the top of the first visible block in viewport coordinates, then steps block by
  // block by each block's height, stopping once past the bottom of the area to repaint.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int bottom = top + qRound(blockBoundingRect(block).height());
  // Keeps 4 pixels free right of the numbers.
  const int width = Margin->width() - 4;
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible() && bottom >= event->rect().top())
      painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight, LineNumberText(block.blockNumber()));
    block = block.next();
    top = bottom;
    bottom = top + qRound(blockBoundingRect(block).height());
  }
}

void TSourceEdit::HighlightCaretLine() {
  QTextEdit::ExtraSelection line;
  line.format.setBackground(CaretLine);
  line.format.setProperty(QTextFormat::FullWidthSelection, true);
  line.cursor = textCursor();
  // Without a selection, the full-width format marks the whole caret line, and the single extra
  // selection replaces the previous one.
  line.cursor.clearSelection();
  setExtraSelections({line});
}

bool TSourceEdit::event(QEvent* event) {
  // F3 is the frame's shortcut for loading a module; in the text it is
  // "find next", as in other editors.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
      event->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void TSourceEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
    emit FindNextRequested();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace wb51
