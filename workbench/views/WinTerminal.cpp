/*
 * Builds the serial terminal window: a status label, a vertical splitter with the text view above
 * the hex view, and an input row with send and clear buttons. A timer calls Poll every 100 ms for
 * as long as the window exists. Poll drains the simulator's UART output into the TTerminalModel
 * and redraws the two views only when the model's byte total has moved. SendInput queues frames
 * and then polls. ClearOutput empties the model and redraws. The simulator is asked of the
 * provider again on every call and never kept.
 */
#include "views/WinTerminal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "mcu/MachineSim.h"

namespace wb51 {

namespace {
constexpr int PollMilliseconds = 100;
}

TWinTerminal::TWinTerminal(IChildHost& host, TMachineProvider machine)
    : TMdiChild(host, TViewKind::Terminal), Machine(std::move(machine)) {
  setObjectName(QStringLiteral("WinTerminal"));
  setWindowTitle(QStringLiteral("串口终端"));
  resize(460, 300);

  State = new QLabel(this);
  State->setObjectName(QStringLiteral("TerminalState"));
  TextBox = new QPlainTextEdit(this);
  TextBox->setObjectName(QStringLiteral("TerminalText"));
  TextBox->setAccessibleName(QStringLiteral("串口接收的文本"));
  TextBox->setReadOnly(true);
  HexBox = new QPlainTextEdit(this);
  HexBox->setObjectName(QStringLiteral("TerminalHex"));
  HexBox->setAccessibleName(QStringLiteral("串口接收的十六进制字节"));
  HexBox->setReadOnly(true);
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  HexBox->setFont(mono);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(TextBox);
  split->addWidget(HexBox);

  Input = new QLineEdit(this);
  Input->setObjectName(QStringLiteral("TerminalInput"));
  Input->setAccessibleName(QStringLiteral("发送给程序的文本"));
  Input->setPlaceholderText(QStringLiteral("输入要发送的文本，回车发送"));
  SendButton = new QPushButton(QStringLiteral("发送"), this);
  SendButton->setObjectName(QStringLiteral("BtnSend"));
  ClearButton = new QPushButton(QStringLiteral("清除"), this);
  ClearButton->setObjectName(QStringLiteral("BtnClear"));

  auto* inputRow = new QHBoxLayout;
  inputRow->addWidget(Input, 1);
  inputRow->addWidget(SendButton);
  inputRow->addWidget(ClearButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(State);
  layout->addWidget(split, 1);
  layout->addLayout(inputRow);

  connect(Input, &QLineEdit::returnPressed, this, &TWinTerminal::SendInput);
  connect(SendButton, &QPushButton::clicked, this, &TWinTerminal::SendInput);
  connect(ClearButton, &QPushButton::clicked, this, &TWinTerminal::ClearOutput);
  PollTimer = new QTimer(this);
  connect(PollTimer, &QTimer::timeout, this, &TWinTerminal::Poll);
  PollTimer->start(PollMilliseconds);
  // Polls once at once, so the state line and the enabled state of the input are set before the
  // first timer tick.
  Poll();
}

void TWinTerminal::Poll() {
  // An empty provider and a provider that returns null are treated alike: input and send are
  // disabled, and the received text stays as it was.
  TMachineSim* sim = Machine ? Machine() : nullptr;
  Input->setEnabled(sim != nullptr);
  SendButton->setEnabled(sim != nullptr);
  if (!sim) {
    State->setText(QStringLiteral("外设仿真没有打开（设置 > 外设仿真），或者仿真器已连接"));
    return;
  }
  std::vector<uint8_t> bytes;
  // Only the low 8 bits of each frame's Value are kept.
  for (const TUartFrame& f : sim->TakeUartOutput()) bytes.push_back(static_cast<uint8_t>(f.Value));
  if (!bytes.empty()) Terminal.Append(bytes);
  State->setText(QStringLiteral("已收到 %1 字节，待程序接收 %2 字节")
                     .arg(static_cast<qulonglong>(Terminal.Total()))
                     .arg(static_cast<qulonglong>(sim->PendingUartInput())));
  // Shown is the total at the last redraw. Comparing against it avoids resetting both views, and
  // their scroll positions, on ticks where nothing arrived.
  if (Terminal.Total() != Shown) ShowModel();
}

void TWinTerminal::ShowModel() {
  Shown = Terminal.Total();
  TextBox->setPlainText(QString::fromStdString(Terminal.Text()));
  HexBox->setPlainText(QString::fromStdString(Terminal.HexRows()));
  // setPlainText replaces the whole text, so each view is scrolled back to its end to keep the
  // newest bytes in view.
  for (QPlainTextEdit* box : {TextBox, HexBox}) box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

void TWinTerminal::SendInput() {
  TMachineSim* sim = Machine ? Machine() : nullptr;
  if (!sim) return;
  for (uint16_t frame : TTerminalModel::FramesForInput(Input->text().toStdString(), true)) sim->QueueUartInput(frame);
  Input->clear();
  // Polling right after queueing updates the count of bytes waiting for the program without
  // waiting for the timer.
  Poll();
}

void TWinTerminal::ClearOutput() {
  Terminal.Clear();
  // ShowModel is called directly rather than left to Poll, so the views and Shown are reset even
  // if the model's total does not change.
  ShowModel();
}

}  // namespace wb51
