/*
 * Maps the names 宋体, SimSun and System to whichever listed CJK fonts are installed, tried in the
 * list's order.
 */
#include "shell/FontFallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace wb51 {

void InstallFontFallbacks() {
  const QStringList installed = QFontDatabase::families();
  static const char* const CjkFonts[] = {
      "SimSun",           "NSimSun",           "WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono",
      "Noto Sans CJK SC", "Noto Serif CJK SC", "AR PL UMing CN",      "Droid Sans Fallback"};
  QStringList available;
  for (const char* name : CjkFonts)
    if (installed.contains(QString::fromUtf8(name), Qt::CaseInsensitive)) available << QString::fromUtf8(name);
  // With no candidate installed, no substitution is made.
  if (available.isEmpty()) return;
  // A name installed itself keeps its own font.
  for (const QString& wanted : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("System")})
    if (!installed.contains(wanted, Qt::CaseInsensitive)) QFont::insertSubstitutions(wanted, available);
}

}  // namespace wb51
