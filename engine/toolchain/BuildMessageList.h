#pragma once
// A message list held in memory: what the message window would show. Used
// by "wb51 build" and by tests.
#include <string>
#include <vector>

#include "toolchain/BuildInterfaces.h"

namespace wb51 {

class TBuildMessageList : public IBuildMessages {
 public:
  std::vector<std::string> Lines;
  std::string Caption;
  int ShowCount = 0;

  void ShowWindow() override { ++ShowCount; }
  void Clear() override { Lines.clear(); }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void AddLine(const std::string& line) override { Lines.push_back(line); }
};

}  // namespace wb51
