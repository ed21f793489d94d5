#pragma once
// The workbench's implementation of the engine's IHost: Qt message boxes,
// event pumping, the number input dialog and the tool bar's progress gauge.
//
// Usage in the main window:
//   TQtHost host(this);                      // message boxes centre on the frame
//   host.SetGauge(gaugeCompile);             // the QProgressBar on the tool bar
//   host.SetNumberInput([this](const std::string& caption, uint32_t initial) {
//     ... run TDlgInputNum ...               // nullopt when cancelled
//   });
//
// Tests switch the host to scripted mode: nothing modal is shown, every text
// is recorded in Transcript() and questions take their answers from queues.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "common/Host.h"

class QProgressBar;
class QWidget;

namespace wb51 {

class TQtHost : public IHost {
 public:
  using TNumberInput = std::function<std::optional<uint32_t>(const std::string& caption, uint32_t initial)>;

  explicit TQtHost(QWidget* parent = nullptr);

  // The window message boxes are centred on.
  void SetParentWidget(QWidget* parent) { Parent = parent; }
  // The progress gauge; may be null (then the gauge calls do nothing).
  void SetGauge(QProgressBar* gauge);
  // Runs the number input dialog; without one a plain text input box is used.
  void SetNumberInput(TNumberInput input) { NumberInput = std::move(input); }
  // Title of the message boxes; the application's display name by default.
  void SetTitle(const QString& title) { Title = title; }

  // IHost
  void ProcessMessages() override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  TAnswer AskYesNoCancel(const std::string& text) override;
  std::optional<uint32_t> AskNumber(const std::string& caption, uint32_t initial) override;
  void GaugeSetMax(int max) override;
  void GaugeSetPos(int pos) override;

  // Scripted mode (tests): no box is shown. AskYesNo and AskYesNoCancel take
  // the next queued answer (an empty queue answers No and Cancel),
  // AskNumber the next queued number (an empty queue cancels). Queued
  // answers are also used outside scripted mode, in place of the box.
  void SetScripted(bool scripted) { Scripted = scripted; }
  bool IsScripted() const { return Scripted; }
  void QueueAnswer(TAnswer answer) { Answers.push_back(answer); }
  void QueueNumber(std::optional<uint32_t> number) { Numbers.push_back(number); }
  size_t PendingAnswers() const { return Answers.size(); }

  // Every message and question text, in order.
  const QStringList& Transcript() const { return Texts; }
  void ClearTranscript() { Texts.clear(); }

 private:
  QString BoxTitle() const;
  QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& text,
                                  QMessageBox::StandardButtons buttons) const;
  // Takes the next queued yes/no(/cancel) answer, if any.
  std::optional<TAnswer> NextAnswer();

  QPointer<QWidget> Parent;
  QPointer<QProgressBar> Gauge;
  TNumberInput NumberInput;
  QString Title;
  bool Scripted = false;
  std::deque<TAnswer> Answers;
  std::deque<std::optional<uint32_t>> Numbers;
  QStringList Texts;
};

}  // namespace wb51
