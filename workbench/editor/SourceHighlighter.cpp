/*
 * Applies the colours of SourceSyntaxModel block by block. highlightBlock passes each line with
 * the previous block's state to HighlightLine, paints the returned spans with Format and stores
 * the end state, so a C block comment left open carries on into the next line. SetLanguage runs
 * this again over the whole document.
 */
#include "editor/SourceHighlighter.h"

#include <string_view>

namespace wb51 {

TSourceHighlighter::TSourceHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void TSourceHighlighter::SetLanguage(TSyntaxLanguage language) {
  // The same language again skips the full rehighlight.
  if (language == Lang) return;
  Lang = language;
  rehighlight();
}

QTextCharFormat TSourceHighlighter::Format(TSyntaxKind kind) {
  QTextCharFormat f;
  switch (kind) {
    case TSyntaxKind::Comment:
      f.setForeground(QColor(0x00, 0x80, 0x00));
      f.setFontItalic(true);
      break;
    case TSyntaxKind::String:
      f.setForeground(QColor(0xA0, 0x50, 0x00));
      break;
    case TSyntaxKind::Number:
      f.setForeground(QColor(0xC0, 0x00, 0x00));
      break;
    case TSyntaxKind::Mnemonic:
    case TSyntaxKind::Keyword:
      f.setForeground(QColor(0x00, 0x00, 0xC0));
      f.setFontWeight(QFont::Bold);
      break;
    case TSyntaxKind::Register:
      f.setForeground(QColor(0x80, 0x00, 0x80));
      break;
    case TSyntaxKind::Directive:
      f.setForeground(QColor(0x00, 0x70, 0x80));
      f.setFontWeight(QFont::Bold);
      break;
    case TSyntaxKind::Label:
      f.setForeground(QColor(0x60, 0x30, 0x00));
      f.setFontWeight(QFont::Bold);
      break;
    case TSyntaxKind::Type:
      f.setForeground(QColor(0x00, 0x60, 0xA0));
      break;
    case TSyntaxKind::Preprocessor:
      f.setForeground(QColor(0x80, 0x60, 0x00));
      break;
  }
  return f;
}

void TSourceHighlighter::highlightBlock(const QString& text) {
  if (Lang == TSyntaxLanguage::None) {
    setCurrentBlockState(0);
    return;
  }
  // The QString's UTF-16 data is viewed in place, so span positions are QString positions that
  // setFormat accepts directly.
  const std::u16string_view line(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  int state = 0;
  // previousBlockState is -1 for the first block or one not yet highlighted, and is treated as
  // state 0.
  const int previous = previousBlockState();
  for (const TSyntaxSpan& span : HighlightLine(Lang, line, previous < 0 ? 0 : previous, &state))
    setFormat(static_cast<int>(span.Start), static_cast<int>(span.Length), Format(span.Kind));
  setCurrentBlockState(state);
}

}  // namespace wb51
