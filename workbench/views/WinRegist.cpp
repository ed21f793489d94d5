#include "views/WinRegist.h"

#include "mdi/ProductTitle.h"

namespace wb51 {

TWinRegist::TWinRegist(IChildHost& host) : TMdiChild(host, TViewKind::Regist) {
  setObjectName(QStringLiteral("WinRegist"));
  setWindowTitle(QStringLiteral("寄存器(%1)").arg(ProductTitle()));
}

}  // namespace wb51
