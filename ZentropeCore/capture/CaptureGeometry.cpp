/*
 * Converts window and display rectangles from Quartz points to global points and picks capture
 * targets from lists handed in by the caller. windowSelections builds the display geometries once
 * and passes each window that survives the first filter through appKitFrame. Nothing is kept
 * between calls, so results are as current as the lists.
 */
#include "CaptureGeometry.h"

#include "Screens.h"
#include "WindowList.h"

#include <algorithm>

namespace zentrope::CaptureGeometry {

std::vector<DisplayCoordinateGeometry> displayCoordinateGeometries(const std::vector<platform::ScreenInfo>& screens) {
    std::vector<DisplayCoordinateGeometry> result;
    for (const platform::ScreenInfo& screen : screens)
        if (screen.displayID) result.push_back({screen.quartzFrame, screen.frame});
    return result;
}

Rect appKitFrame(const Rect& r, const std::vector<DisplayCoordinateGeometry>& geometries) {
    for (const DisplayCoordinateGeometry& geometry : geometries) {
        // A rectangle across two displays is converted through whichever comes first in the list.
        if (!geometry.quartzFrame.intersects(r)) continue;
        const Rect& q = geometry.quartzFrame;
        const Rect& a = geometry.appKitFrame;
        // Flips y within the display: with a 900 point main display, a rectangle from y 100 to 150
        // gets 900 + 0 - 150 = 750 as its lower edge.
        return {r.minX() + a.minX() - q.minX(), q.maxY() + a.minY() - r.maxY(), r.width(), r.height()};
    }
    return r;
}

std::vector<WindowSelection> windowSelections(const std::vector<platform::WindowInfo>& windows,
                                              const std::vector<platform::ScreenInfo>& screens) {
    // The list comes front to back from the window manager already.
    const std::vector<DisplayCoordinateGeometry> geometries = displayCoordinateGeometries(screens);
    std::vector<WindowSelection> result;
    for (const platform::WindowInfo& window : windows) {
        if (!window.isOnScreen || window.layer != 0 || window.isOwn) continue;
        const Rect frame = appKitFrame(window.quartzFrame, geometries);
        // The conversion keeps width and height, so this limit holds for the Quartz size as well.
        if (frame.width() < 2 || frame.height() < 2) continue;
        result.push_back({window.id, frame, window.title, window.applicationName});
    }
    return result;
}

std::optional<platform::ScreenInfo> displayUnderPointer(const std::vector<platform::ScreenInfo>& screens,
                                                        std::optional<Point> pointer) {
    if (pointer) {
        const auto under = std::ranges::find_if(screens, [&](const auto& screen) { return screen.frame.contains(*pointer); });
        // An unnumbered display under the pointer ends the search there; the fallback below then
        // ignores the pointer.
        if (under != screens.end() && under->displayID) return *under;
    }
    // The pointer is off every display, or on one without a number.
    const auto first = std::ranges::find_if(screens, [](const auto& screen) { return screen.displayID.has_value(); });
    if (first == screens.end()) return std::nullopt;
    return *first;
}

} // namespace zentrope::CaptureGeometry
