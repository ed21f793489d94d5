/*
 * Implements IHost over Qt widgets, with a scripted path for tests. Each question first records
 * its text in the transcript, then takes a queued answer if there is one, then gives a fixed reply
 * in scripted mode, and only otherwise shows a modal box or input dialog. Parent and the gauge are
 * held through QPointer, so a destroyed gauge makes the gauge calls do nothing.
 */
#include "platform/QtHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QWidget>

#include "common/HexText.h"

namespace wb51 {

TQtHost::TQtHost(QWidget* parent) : Parent(parent) {}

void TQtHost::SetGauge(QProgressBar* gauge) { Gauge = gauge; }

QString TQtHost::BoxTitle() const {
  if (!Title.isEmpty()) return Title;
  return QGuiApplication::applicationDisplayName();
}

void TQtHost::ProcessMessages() { QCoreApplication::processEvents(); }

QMessageBox::StandardButton TQtHost::Box(QMessageBox::Icon icon, const QString& text,
                                         QMessageBox::StandardButtons buttons) const {
  // Plain text: a file name such as "<b>x.asm" is shown as it is, never as
  // markup.
  QMessageBox box(icon, BoxTitle(), text, buttons, Parent);
  box.setTextFormat(Qt::PlainText);
  // Yes is the default button whenever it is offered, so pressing Enter answers Yes.
  if (buttons & QMessageBox::Yes) box.setDefaultButton(QMessageBox::Yes);
  box.setAccessibleName(BoxTitle());
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TQtHost::ShowMessage(const std::string& text) {
  const QString msg = QString::fromStdString(text);
  Texts << msg;
  if (Scripted) return;
  Box(QMessageBox::Information, msg, QMessageBox::Ok);
}

std::optional<TAnswer> TQtHost::NextAnswer() {
  if (Answers.empty()) return std::nullopt;
  const TAnswer a = Answers.front();
  Answers.pop_front();
  return a;
}

bool TQtHost::AskYesNo(const std::string& text) {
  const QString msg = QString::fromStdString(text);
  Texts << msg;
  if (const std::optional<TAnswer> a = NextAnswer()) return *a == TAnswer::Yes;
  if (Scripted) return false;
  return Box(QMessageBox::Question, msg, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

TAnswer TQtHost::AskYesNoCancel(const std::string& text) {
  const QString msg = QString::fromStdString(text);
  Texts << msg;
  if (const std::optional<TAnswer> a = NextAnswer()) return *a;
  if (Scripted) return TAnswer::Cancel;
  // Escape and the close box mean Cancel.
  const auto b = Box(QMessageBox::Question, msg, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (b == QMessageBox::Yes) return TAnswer::Yes;
  if (b == QMessageBox::No) return TAnswer::No;
  return TAnswer::Cancel;
}

std::optional<uint32_t> TQtHost::AskNumber(const std::string& caption, uint32_t initial) {
  Texts << QString::fromStdString(caption);
  // A queued number may itself be nullopt, and it then answers as a cancel even outside scripted
  // mode.
  if (!Numbers.empty()) {
    const auto n = Numbers.front();
    Numbers.pop_front();
    return n;
  }
  if (Scripted) return std::nullopt;
  if (NumberInput) return NumberInput(caption, initial);
  bool ok = false;
  const QString text = QInputDialog::getText(Parent, QString::fromStdString(caption), QStringLiteral("数据："),
                                             QLineEdit::Normal, QString::number(initial, 16).toUpper(), &ok);
  if (!ok) return std::nullopt;
  // The plain input box is prefilled with initial in upper-case hexadecimal, for example 255 as
  // "FF", and the reply is parsed back as hexadecimal.
  return HexToInt(text.toStdString());
}

void TQtHost::GaugeSetMax(int max) {
  if (Gauge) Gauge->setMaximum(max);
}

void TQtHost::GaugeSetPos(int pos) {
  if (Gauge) Gauge->setValue(pos);
}

}  // namespace wb51
