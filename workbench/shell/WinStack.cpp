#include "shell/WinStack.h"

namespace wb51 {

TWinStack::TWinStack(TMainForm& main) : TMdiChild(main, Kind) {
  setObjectName(QStringLiteral("WinStack"));
  setWindowTitle(QStringLiteral("堆栈"));
}

}  // namespace wb51
