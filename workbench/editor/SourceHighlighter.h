#pragma once
// Syntax highlighting of the editor: the classes of SourceSyntaxModel in
// colours (instructions, registers, directives, numbers, comments, strings
// of the assembler; keywords, types, preprocessor lines of C).
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "editor/SourceSyntaxModel.h"

namespace wb51 {

class TSourceHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit TSourceHighlighter(QTextDocument* document);

  TSyntaxLanguage Language() const { return Lang; }
  // Highlights the whole document again in the language.
  void SetLanguage(TSyntaxLanguage language);
  // The format of a class.
  static QTextCharFormat Format(TSyntaxKind kind);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  TSyntaxLanguage Lang = TSyntaxLanguage::None;
};

}  // namespace wb51
