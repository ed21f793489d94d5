#pragma once
// The tool-bar and menu images of the frame's actions, drawn at run time.
#include <QIcon>
#include <QString>

namespace wb51 {

// Returns the image of the named action, or a null icon when it has none.
QIcon ToolIcon(const QString& actionName);

}  // namespace wb51
