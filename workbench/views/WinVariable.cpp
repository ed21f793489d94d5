#include "views/WinVariable.h"

namespace wb51 {

TWinVariable::TWinVariable(IChildHost& host) : TMdiChild(host, TViewKind::Variable) {
  setObjectName(QStringLiteral("WinVariable"));
  setWindowTitle(QStringLiteral("变量"));
}

}  // namespace wb51
