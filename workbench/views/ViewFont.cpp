/*
 * Builds the view font. Qt tries the families in order, the TypeWriter hint asks for a fixed-pitch
 * substitute, and the size is set in pixels.
 */
#include "views/ViewFont.h"

#include <QStringList>

namespace wb51 {

QFont ViewFont() {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(14);
  return font;
}

}  // namespace wb51
