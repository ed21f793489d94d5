/*
 * Filters typed characters for hexadecimal entry. A key press whose text contains a rejected
 * character is swallowed, and text committed by an input method is cut down to its accepted
 * characters. The filter object is a child of the widget it watches.
 */
#include "views/HexTypingFilter.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace wb51 {

bool HexTypingAccepts(char32_t c) {
  if (c == U' ') return false;
  // Everything below '0' passes, such as '+' and '-'; ':' lies above '9' and is rejected.
  if (c < U'0') return true;
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
}

namespace {

bool AllAccepted(const QString& text) {
  for (const char32_t c : text.toUcs4())
    if (!HexTypingAccepts(c)) return false;
  return true;
}

QString AcceptedPart(const QString& text) {
  QString out;
  for (const char32_t c : text.toUcs4())
    if (HexTypingAccepts(c)) out += QString::fromUcs4(&c, 1);
  return out;
}

}  // namespace

THexTypingFilter::THexTypingFilter(QObject* parent) : QObject(parent) {}

THexTypingFilter* THexTypingFilter::Install(QWidget* widget) {
  QWidget* target = widget;
  // A combo box without a line edit is filtered itself.
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) target = combo->lineEdit();
  auto* filter = new THexTypingFilter(target);
  target->installEventFilter(filter);
  return filter;
}

bool THexTypingFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys without text (arrows, function keys) and control characters
    // (Backspace, Ctrl+V...) always pass.
    if (!key->text().isEmpty() && !AllAccepted(key->text())) return true;
  } else if (event->type() == QEvent::InputMethod) {
    // Text composed by an input method is typed text too.
    auto* im = static_cast<QInputMethodEvent*>(event);
    if (!AllAccepted(im->commitString()))
      im->setCommitString(AcceptedPart(im->commitString()), im->replacementStart(), im->replacementLength());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace wb51
