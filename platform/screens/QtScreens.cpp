/*
 * Builds one ScreenInfo per Qt screen by measuring it against the primary screen's geometry, then
 * overlaying what RandR reports for the same display. The screen queries read the primary geometry
 * and the monitor list once per call and pass both to info(), which computes the frames and lets
 * identify() set the number and the exact pixel frame. Without a primary screen, the queries
 * answer empty. The fake displays go the other way and derive their Quartz and pixel frames from a
 * global frame.
 */
#include "QtScreens.h"

#include "RandrMonitors.h"
#include "ScreenCoordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace zentrope::platform {

namespace {

// The display's number and native pixels come from its RandR monitor (Qt names each screen
// after its monitor). Off X11 (the offscreen platform of tests) displays are numbered by their
// place in Qt's list, from 1.
void identify(ScreenInfo& info, const QScreen* screen, const std::vector<RandrMonitor>& monitors) {
    if (monitors.empty()) {
        info.displayID = std::uint32_t(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen)) + 1);
        return;
    }
    // When no monitor bears the screen's name, displayID stays unset and the pixelFrame computed
    // in info() stands.
    for (const RandrMonitor& monitor : monitors) {
        if (monitor.name != screen->name()) continue;
        info.displayID = monitor.nameAtom;
        info.pixelFrame = monitor.pixelFrame;
        return;
    }
}

ScreenInfo info(const QScreen* screen, const QRectF& main, const std::vector<RandrMonitor>& monitors) {
    const QRect geometry = screen->geometry();
    const double scale = screen->devicePixelRatio();
    ScreenInfo result{screen->name(), globalRectFromQt(QRectF(geometry), main),
                      globalRectFromQt(QRectF(screen->availableGeometry()), main), scale};
    // Quartz shares Qt's downward y, so only the origin moves: with the primary at (1920, 180), a
    // screen at (0, 0) lands at (-1920, -180).
    result.quartzFrame = Rect(geometry.x() - main.x(), geometry.y() - main.y(), geometry.width(), geometry.height());
    // Qt keeps a display's native top left as its logical top left and divides only the size.
    result.pixelFrame = QRect(geometry.topLeft(), QSize(int(std::lround(geometry.width() * scale)),
                                                        int(std::lround(geometry.height() * scale))));
    // Has to follow the computed pixelFrame, which a matching monitor overwrites.
    identify(result, screen, monitors);
    return result;
}

} // namespace

std::vector<ScreenInfo> QtScreens::screens() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRectF main(primary->geometry());
    const std::vector<RandrMonitor> monitors = randrMonitors();
    std::vector<ScreenInfo> result{info(primary, main, monitors)};
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) result.push_back(info(screen, main, monitors));
    return result;
}

std::optional<ScreenInfo> QtScreens::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return info(primary, QRectF(primary->geometry()), randrMonitors());
}

std::optional<Point> QtScreens::pointerLocation() const {
    // The flip needs the primary screen's height, so without one there is no global position to
    // give.
    if (!QGuiApplication::primaryScreen()) return std::nullopt;
    return globalPointFromQt(QPointF(QCursor::pos()));
}

ScreenInfo FakeScreens::display(std::uint32_t id, Rect frame, double scale, double mainHeight) {
    ScreenInfo result{QStringLiteral("fake-%1").arg(id), frame, frame, scale};
    result.displayID = id;
    // The top edge is the distance from the main display's top: a frame with maxY 900 under a
    // mainHeight of 900 starts at y 0, one with maxY 1000 at -100.
    result.quartzFrame = Rect(frame.minX(), mainHeight - frame.maxY(), frame.width(), frame.height());
    result.pixelFrame = QRect(int(std::lround(result.quartzFrame.minX())), int(std::lround(result.quartzFrame.minY())),
                              int(std::lround(frame.width() * scale)), int(std::lround(frame.height() * scale)));
    return result;
}

} // namespace zentrope::platform
