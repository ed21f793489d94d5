/*
 * Keeps recent-file entries at the end of menus in step with one shared TRecentFiles list. Attach
 * finds or appends a tagged separator and connects the menu's aboutToShow to Rebuild. Rebuild
 * replaces every action after that separator with one action per path, each holding its list
 * index. Triggering an entry passes that index to Choose, which emits one of the two signals.
 */
#include "shell/RecentFilesMenu.h"

#include <QAction>
#include <QMenu>

namespace wb51 {

namespace {
// The mark is stored on the QMenu itself, so it lives exactly as long as that menu.
const char* const AttachedProperty = "wb51RecentFilesAttached";
}

TRecentFilesMenu::TRecentFilesMenu(TRecentFiles& list, QObject* parent) : QObject(parent), List(list) {}

QAction* TRecentFilesMenu::FindSeparator(QMenu* menu) {
  for (QAction* a : menu->actions())
    if (a->isSeparator() && a->data().toInt() == RecentFilesSeparatorTag) return a;
  return nullptr;
}

QAction* TRecentFilesMenu::Attach(QMenu* menu) {
  QAction* sep = FindSeparator(menu);
  if (!sep) {
    sep = menu->addSeparator();
    sep->setData(RecentFilesSeparatorTag);
    sep->setVisible(!List.Empty());
  }
  // Attaching a menu twice must not rebuild it twice per opening.
  if (!menu->property(AttachedProperty).toBool()) {
    menu->setProperty(AttachedProperty, true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { Rebuild(menu); });
  }
  return sep;
}

void TRecentFilesMenu::Rebuild(QMenu* menu) {
  QAction* sep = FindSeparator(menu);
  if (!sep) return;
  const QList<QAction*> actions = menu->actions();
  // Walks back from the last action and stops at the separator, so the menu's own commands before
  // it stay. The loop runs on a copy of the action list, so removing actions does not shift its
  // indices.
  for (qsizetype i = actions.size() - 1; i >= 0 && actions[i] != sep; --i) {
    menu->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  sep->setVisible(!List.Empty());
  // The condition `i-- > 0` yields Count-1 down to 0: a Count of 3 gives entries 2, 1, 0, and a
  // Count of 0 adds nothing.
  for (size_t i = List.Count(); i-- > 0;) {
    QString caption = QString::fromStdString(List.At(i));
    // Without this, "a&b.asm" would show as "ab.asm" with an underlined b.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a path is no mnemonic
    QAction* a = menu->addAction(caption);
    a->setData(static_cast<int>(i));
    connect(a, &QAction::triggered, this, [this, a] { Choose(a->data().toInt()); });
  }
}

void TRecentFilesMenu::Choose(int index) {
  // The list may have changed since the menu was built, so the stored index is checked against the
  // current count.
  if (index < 0 || static_cast<size_t>(index) >= List.Count()) return;
  const std::string path = List.At(static_cast<size_t>(index));
  if (TRecentFiles::IsProjectFile(path))
    emit ProjectChosen(QString::fromStdString(path));
  else
    emit SourceChosen(QString::fromStdString(path));
}

}  // namespace wb51
