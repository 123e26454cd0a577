/*
 * Turns a press followed by movement into at most one file drag. The press records the origin, a
 * move far enough from it fetches the PNG and runs the drag, and the release clears both fields.
 * The mouse handlers do not call the base class, so the button is never down, toggled or clicked
 * by the mouse.
 */
#include "EditorDragButton.h"

#include "CaptureFileDrag.h"

#include <QImage>
#include <QMouseEvent>

#include <cmath>

namespace zentrope {

EditorDragButton::EditorDragButton(QWidget* parent) : ChromeButton(parent) {}

EditorDragButton::EditorDragButton(const QString& symbol, const QString& label, double pointSize, QWidget* parent)
    : ChromeButton(symbol, label, pointSize, parent) {}

void EditorDragButton::mousePressEvent(QMouseEvent* event) {
    if (QWidget* top = window()) {
        top->raise();
        top->activateWindow();
    }
    setFocus(Qt::MouseFocusReason);
    dragOrigin_ = event->position();
    // Also cleared here, so a new press can drag even if the last release never arrived.
    hasStartedDrag_ = false;
    event->accept();
}

void EditorDragButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragOrigin_ || hasStartedDrag_) return;
    const QPointF delta = event->position() - *dragOrigin_;
    // Straight-line distance: a move by (3, 2) is about 3.6 and waits, one by (0, 4) starts the
    // drag.
    if (std::hypot(delta.x(), delta.y()) < dragThreshold) return;
    const std::optional<QByteArray> png = pngDataProvider ? pngDataProvider() : std::nullopt;
    // The flag is still clear, so the next move asks the owner again.
    if (!png) return;
    // Set before the drag runs, so that moves handled meanwhile cannot start a second one.
    hasStartedDrag_ = true;
    QPixmap image = QPixmap::fromImage(QImage::fromData(*png));
    // The drag image fits within the button and is held at its centre; the dropped PNG keeps its
    // full size.
    if (!image.isNull()) image = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const std::optional<platform::DragOperation> operation =
        CaptureFileDrag::run(this, *png, image, QPoint(image.width() / 2, image.height() / 2));
    // A failed write leaves later moves of this press to try again.
    if (!operation) {
        hasStartedDrag_ = false;
        return;
    }
    // The owner may close the window, and clear this callback, when told.
    if (const std::function<void()> completed = onDragCompleted; completed && CaptureFileDrag::completed(*operation))
        completed();
}

void EditorDragButton::mouseReleaseEvent(QMouseEvent* event) {
    dragOrigin_.reset();
    hasStartedDrag_ = false;
    event->accept();
}

} // namespace zentrope
