/*
 * Builds the build-message child window of view kind CLMsg. A margin-free list widget fills it,
 * reachable through List() and named for accessibility.
 */
#include "shell/WinCompileLinkMsg.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace wb51 {

TWinCompileLinkMsg::TWinCompileLinkMsg(IChildHost& host) : TMdiChild(host, TViewKind::CLMsg) {
  setObjectName(QStringLiteral("WinCompileLinkMsg"));
  setWindowTitle(QStringLiteral("编译连接结果信息"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Lines = new QListWidget(this);
  Lines->setAccessibleName(QStringLiteral("编译连接结果信息"));
  layout->addWidget(Lines);
}

}  // namespace wb51
