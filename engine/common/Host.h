#pragma once
// The engine's window on the user: pumping pending UI events during long
// waits, messages, questions and the progress gauge. The workbench
// implements it with Qt; tests implement it with scripted fakes; headless
// tools use TConsoleHost. All texts are UTF-8.
#include <cstdint>
#include <optional>
#include <string>

namespace wb51 {

enum class TAnswer { Yes, No, Cancel };

class IHost {
 public:
  virtual ~IHost() = default;

  // Lets the application process its pending events once (re-entrantly:
  // a Stop command may run inside this call).
  virtual void ProcessMessages() = 0;

  // A plain message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;

  // A question with Yes and No buttons.
  virtual bool AskYesNo(const std::string& text) = 0;

  // A question with Yes, No and Cancel buttons; Cancel abandons the operation.
  virtual TAnswer AskYesNoCancel(const std::string& text) = 0;

  // Asks the user for an address or number (the number input dialog);
  // nullopt when cancelled.
  virtual std::optional<uint32_t> AskNumber(const std::string& caption, uint32_t initial) = 0;

  // The main window's progress gauge.
  virtual void GaugeSetMax(int max) = 0;
  virtual void GaugeSetPos(int pos) = 0;
};

// A host that never blocks: messages go to stderr, questions get fixed
// answers. Used by the command-line tools and as a default.
class TConsoleHost : public IHost {
 public:
  bool YesNoAnswer = false;
  TAnswer YesNoCancelAnswer = TAnswer::No;
  std::optional<uint32_t> NumberAnswer;  // nullopt: answer with the initial value
  bool Quiet = false;

  void ProcessMessages() override {}
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  TAnswer AskYesNoCancel(const std::string& text) override;
  std::optional<uint32_t> AskNumber(const std::string& caption, uint32_t initial) override;
  void GaugeSetMax(int) override {}
  void GaugeSetPos(int) override {}
};

}  // namespace wb51
