#pragma once
// A host for engine tests: records the messages it shows and the number
// questions it is asked, and answers with what the test set.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Host.h"

namespace wb51::test {

class TRecordingHost : public IHost {
 public:
  std::vector<std::string> Messages;
  std::optional<uint32_t> Number;  // the answer to AskNumber; nullopt = cancel
  std::vector<std::pair<std::string, uint32_t>> NumberQuestions;
  bool YesNoAnswer = false;
  TAnswer YesNoCancelAnswer = TAnswer::Cancel;

  void ProcessMessages() override {}
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool AskYesNo(const std::string&) override { return YesNoAnswer; }
  TAnswer AskYesNoCancel(const std::string&) override { return YesNoCancelAnswer; }
  std::optional<uint32_t> AskNumber(const std::string& caption, uint32_t initial) override {
    NumberQuestions.emplace_back(caption, initial);
    return Number;
  }
  void GaugeSetMax(int) override {}
  void GaugeSetPos(int) override {}
};

}  // namespace wb51::test
