/*
 * Turns a press and a long enough move into a file drag. The press stores its position, moves
 * measure their distance from it, and the release clears both fields for the next press.
 */
#include "PinDragHandle.h"

#include "CaptureFileDrag.h"
#include "ZentropeLocalisation.h"

#include <QImage>
#include <QMouseEvent>

#include <cmath>

namespace zentrope {

PinDragHandle::PinDragHandle(QWidget* parent) : PinToolbarButton(QStringLiteral("hand.draw"), L("Drag image"), parent) {
    setObjectName(QStringLiteral("pin.drag"));
    setCursor(Qt::OpenHandCursor);
}

// The base class is not called, so the press does not start a click.
void PinDragHandle::mousePressEvent(QMouseEvent* event) {
    dragOrigin_ = event->position();
    hasStartedDrag_ = false;
    event->accept();
}

void PinDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOrigin_ || hasStartedDrag_) return;
    const QPointF delta = event->position() - *dragOrigin_;
    if (std::hypot(delta.x(), delta.y()) < dragThreshold) return;
    const std::optional<QByteArray> png = pngDataProvider ? pngDataProvider() : std::nullopt;
    // Without data the flag stays unset, so a later move asks the provider again.
    if (!png) return;
    // Set before the call, so a move handled while the drag is running starts no second one.
    hasStartedDrag_ = true;
    QPixmap image = QPixmap::fromImage(QImage::fromData(*png));
    if (!image.isNull()) image = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A failed write leaves later moves of this press to try again.
    if (!CaptureFileDrag::run(this, *png, image, QPoint(image.width() / 2, image.height() / 2))) hasStartedDrag_ = false;
}

void PinDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    dragOrigin_.reset();
    hasStartedDrag_ = false;
    event->accept();
}

} // namespace zentrope
