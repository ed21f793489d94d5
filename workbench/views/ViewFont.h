#pragma once
// The font of the debug and data views' text: "宋体" 14 pixels high, with the
// nearest fixed-pitch fonts of other systems as fall-backs.
#include <QFont>

namespace wb51 {

QFont ViewFont();

}  // namespace wb51
