/*
 * Constructs the empty stack child window: view kind, object name and caption only.
 */
#include "shell/WinStack.h"

namespace wb51 {

TWinStack::TWinStack(IChildHost& host) : TMdiChild(host, TViewKind::Stack) {
  setObjectName(QStringLiteral("WinStack"));
  setWindowTitle(QStringLiteral("堆栈"));
}

}  // namespace wb51
