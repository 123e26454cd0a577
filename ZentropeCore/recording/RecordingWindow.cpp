/*
 * Closes the review window from the keyboard and tells its owner before it closes. Two callbacks
 * decide whether a key may close it, and both keys take the normal close path, so onClose runs for
 * them too.
 */
#include "RecordingWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace zentrope {

RecordingWindow::RecordingWindow() : QWidget(nullptr, Qt::Window) {}

void RecordingWindow::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry an extra modifier, which must not spoil the comparisons.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        if (!hasSheet() && canDismissWithEscape()) close();
        // Escape is used up even when it may not close the window.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_W && modifiers == Qt::ControlModifier && !hasSheet()) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordingWindow::closeEvent(QCloseEvent* event) {
    if (onClose) onClose();
    QWidget::closeEvent(event);
}

} // namespace zentrope
