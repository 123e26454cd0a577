/*
 * Draws a ring around a recorded region from four separate frameless windows. The constructor
 * converts the global rectangle to Qt coordinates, edgesFor() works out the four strips, and each
 * strip becomes a window that fills itself with one colour. Showing, raising and hiding act on all
 * four together.
 */
#include "RecordingOutlineWindow.h"

#include "ScreenCoordinates.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace zentrope {

namespace {

const QColor outlineRed(255, 59, 48, 230);

// One piece of the ring. Without a compositing manager the alpha is lost: the piece is then
// plain red, as it should be.
class OutlineEdge final : public QWidget {
public:
    // The flags and attributes together keep the strip from taking focus or clicks, so the person
    // can go on working in the recorded application.
    explicit OutlineEdge(const QRect& frame)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("RecordingOutline"));
        setGeometry(frame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode replaces the pixels instead of blending with them, so the colour's alpha
        // reaches the window unchanged however often it is repainted.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), outlineRed);
    }
};

} // namespace

RecordingOutlineWindow::RecordingOutlineWindow(const Rect& recordedRect) {
    const std::array<QRect, 4> frames = edgesFor(platform::qtRectFromGlobal(recordedRect));
    for (std::size_t i = 0; i < frames.size(); ++i) edges_[i] = std::make_unique<OutlineEdge>(frames[i]);
}

// Defined here because the header only forward declares QWidget, and deleting the edges needs the
// complete type.
RecordingOutlineWindow::~RecordingOutlineWindow() = default;

std::array<QRect, 4> RecordingOutlineWindow::edgesFor(const QRectF& recorded) {
    const int ring = int(thickness);
    // This QRect constructor includes its bottom right pixel, hence the − 1. A region from 10.5 to
    // 20.2 covers pixels 10 to 20, and with a ring of 2 the outer rectangle runs from 8 to 22.
    const QRect inner(QPoint(int(std::floor(recorded.left())), int(std::floor(recorded.top()))),
                      QPoint(int(std::ceil(recorded.right())) - 1, int(std::ceil(recorded.bottom())) - 1));
    const QRect outer = inner.adjusted(-ring, -ring, ring, ring);
    // The side strips have only the inner height. The corners belong to top and bottom, so no two
    // translucent strips overlap and darken each other.
    return {QRect(outer.left(), outer.top(), outer.width(), ring),
            QRect(outer.left(), inner.bottom() + 1, outer.width(), ring),
            QRect(outer.left(), inner.top(), ring, inner.height()),
            QRect(inner.right() + 1, inner.top(), ring, inner.height())};
}

void RecordingOutlineWindow::show() {
    for (const auto& edge : edges_) edge->show();
}

void RecordingOutlineWindow::raise() {
    for (const auto& edge : edges_) edge->raise();
}

void RecordingOutlineWindow::hide() {
    for (const auto& edge : edges_) edge->hide();
}

// The first edge speaks for all four, since they are shown and hidden together.
bool RecordingOutlineWindow::isVisible() const { return edges_.front()->isVisible(); }

} // namespace zentrope
