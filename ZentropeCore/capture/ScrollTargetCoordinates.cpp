/*
 * Converts between desktop pixels and Quartz points: the offset from a display's origin is divided
 * or multiplied by its scale, then added to its origin in the other space. Both point conversions
 * pick their display through displayFor(); rectangles go to the platform helper.
 */
#include "ScrollTargetCoordinates.h"

#include "ScreenCoordinates.h"

#include <cmath>

namespace zentrope::ScrollTargetCoordinates {

namespace {
// The first match with a positive scale wins, otherwise the front screen, so points outside every
// display still convert. Null comes back when that fallback is missing or has no positive scale;
// callers then keep the coordinates unscaled.
template <typename Contains>
const platform::ScreenInfo* displayFor(const std::vector<platform::ScreenInfo>& screens, Contains contains) {
    for (const platform::ScreenInfo& screen : screens) {
        if (contains(screen) && screen.scale > 0) return &screen;
    }
    return screens.empty() || screens.front().scale <= 0 ? nullptr : &screens.front();
}
} // namespace

Rect quartzRect(const QRect& pixels, const std::vector<platform::ScreenInfo>& screens) {
    return platform::quartzRectFromPixels(pixels, screens);
}

Point quartzPoint(QPoint pixels, const std::vector<platform::ScreenInfo>& screens) {
    const auto* display = displayFor(screens, [&](const platform::ScreenInfo& s) { return s.pixelFrame.contains(pixels); });
    if (!display) return {double(pixels.x()), double(pixels.y())};
    return {display->quartzFrame.minX() + (pixels.x() - display->pixelFrame.x()) / display->scale,
            display->quartzFrame.minY() + (pixels.y() - display->pixelFrame.y()) / display->scale};
}

QPoint pixelPoint(Point quartz, const std::vector<platform::ScreenInfo>& screens) {
    const auto* display = displayFor(screens, [&](const platform::ScreenInfo& s) { return s.quartzFrame.contains(quartz); });
    if (!display) return QPoint(int(std::lround(quartz.x)), int(std::lround(quartz.y)));
    // Rounded only after scaling: 150.3 points from a left edge at pixel 0 and scale 2 is 300.6,
    // so pixel 301.
    return QPoint(int(std::lround(display->pixelFrame.x() + (quartz.x - display->quartzFrame.minX()) * display->scale)),
                  int(std::lround(display->pixelFrame.y() + (quartz.y - display->quartzFrame.minY()) * display->scale)));
}

} // namespace zentrope::ScrollTargetCoordinates
