#pragma once
// The build-message window: the list of the last build's messages.
#include "mdi/MdiChild.h"

class QListWidget;

namespace wb51 {

class TWinCompileLinkMsg : public TMdiChild {
  Q_OBJECT
 public:
  explicit TWinCompileLinkMsg(IChildHost& host);
  QListWidget* List() const { return Lines; }

 private:
  QListWidget* Lines;
};

}  // namespace wb51
