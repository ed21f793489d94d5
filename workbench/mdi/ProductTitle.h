#pragma once
#include <QString>

namespace wb51 {

// The product's name, as captions and message boxes show it.
inline QString ProductTitle() { return QStringLiteral("Workbench51 8051 仿真调试系统"); }

}  // namespace wb51
