/*
 * Strips a line edit of its frame, background and margins, and turns Esc into a cancel callback.
 */
#include "EditorInlineTextField.h"

#include <QKeyEvent>

namespace zentrope {

EditorInlineTextField::EditorInlineTextField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextMargins(0, 0, 0, 0);
}

void EditorInlineTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (onCancel) onCancel();
        // Accepting the event keeps Esc from travelling on to the parent widget, which could act
        // on it again.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace zentrope
