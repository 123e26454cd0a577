/*
 * Converts between Qt's coordinates, global points and Quartz points. The global conversions shift
 * x by the main display's left edge and flip y around its bottom edge; the short overloads look up
 * the primary screen on each call and forward to the explicit ones. Device pixels instead go
 * through a single display's pixel frame, scale and Quartz frame.
 */
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace zentrope::platform {

namespace {
QRectF primaryGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the main rectangle is all zeros, so converting a point merely negates its y.
    return screen ? QRectF(screen->geometry()) : QRectF();
}
} // namespace

Rect globalRectFromQt(const QRectF& r, const QRectF& main) {
    // A global rectangle starts at its lower edge, hence the height in the subtraction: with a
    // bottom of 900, y 20 and height 100 give 900 - 120 = 780.
    const double bottom = main.y() + main.height();
    return {r.x() - main.x(), bottom - (r.y() + r.height()), r.width(), r.height()};
}

QRectF qtRectFromGlobal(const Rect& rect, const QRectF& main) {
    const Rect r = rect.standardized();
    const double bottom = main.y() + main.height();
    return {r.origin.x + main.x(), bottom - (r.origin.y + r.size.height), r.size.width, r.size.height};
}

Point globalPointFromQt(const QPointF& p, const QRectF& main) {
    return {p.x() - main.x(), main.y() + main.height() - p.y()};
}

QPointF qtPointFromGlobal(const Point& p, const QRectF& main) {
    return {p.x + main.x(), main.y() + main.height() - p.y};
}

Rect globalRectFromQt(const QRectF& r) { return globalRectFromQt(r, primaryGeometry()); }
QRectF qtRectFromGlobal(const Rect& r) { return qtRectFromGlobal(r, primaryGeometry()); }
Point globalPointFromQt(const QPointF& p) { return globalPointFromQt(p, primaryGeometry()); }
QPointF qtPointFromGlobal(const Point& p) { return qtPointFromGlobal(p, primaryGeometry()); }

Rect quartzRectFromPixels(const QRect& pixels, const std::vector<ScreenInfo>& screens) {
    const ScreenInfo* through = nullptr;
    for (const ScreenInfo& screen : screens) {
        if (screen.pixelFrame.intersects(pixels)) {
            through = &screen;
            break;
        }
    }
    if (!through && !screens.empty()) through = &screens.front();
    if (!through || through->scale <= 0) return Rect(pixels.x(), pixels.y(), pixels.width(), pixels.height());
    const double scale = through->scale;
    // The offset inside the display is scaled, not the absolute position: at scale 2, with both
    // frames starting at x 1440, pixel 1640 becomes 1440 + 200 / 2 = 1540. A rectangle that spans
    // two displays is converted entirely by the one chosen.
    return {through->quartzFrame.minX() + (pixels.x() - through->pixelFrame.x()) / scale,
            through->quartzFrame.minY() + (pixels.y() - through->pixelFrame.y()) / scale, pixels.width() / scale,
            pixels.height() / scale};
}

} // namespace zentrope::platform
