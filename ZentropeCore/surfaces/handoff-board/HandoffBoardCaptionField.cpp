/*
 * Tracks whether an input method is composing, updating the flag before the base class handles the
 * event.
 */
#include "HandoffBoardCaptionField.h"

#include <QInputMethodEvent>

namespace zentrope {

HandoffBoardCaptionField::HandoffBoardCaptionField(QWidget* parent) : QLineEdit(parent) {}

void HandoffBoardCaptionField::inputMethodEvent(QInputMethodEvent* event) {
    hasMarkedText_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

} // namespace zentrope
