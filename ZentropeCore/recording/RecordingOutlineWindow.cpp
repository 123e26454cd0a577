#include "RecordingOutlineWindow.h"

#include "ScreenCoordinates.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace zentrope {

namespace {
const QColor outlineRed(255, 59, 48, 230);
}

RecordingOutlineWindow::RecordingOutlineWindow(const Rect& recordedRect)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("RecordingOutline"));
    setGeometry(frameFor(platform::qtRectFromGlobal(recordedRect)));
}

QRect RecordingOutlineWindow::frameFor(const QRectF& recorded) {
    const int ring = int(thickness);
    const QRect inner(QPoint(int(std::floor(recorded.left())), int(std::floor(recorded.top()))),
                      QPoint(int(std::ceil(recorded.right())) - 1, int(std::ceil(recorded.bottom())) - 1));
    return inner.adjusted(-ring, -ring, ring, ring);
}

void RecordingOutlineWindow::resizeEvent(QResizeEvent*) {
    const int ring = int(thickness);
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(ring, ring, -ring, -ring))));
}

void RecordingOutlineWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a compositing manager the alpha is lost: the ring is then plain red, as it
    // should be.
    painter.fillRect(rect(), outlineRed);
}

} // namespace zentrope
