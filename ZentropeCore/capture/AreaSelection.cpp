/*
 * Records which displays a rectangle crosses and later tells whether that still holds. A snapshot
 * keeps the list from `geometries`; `remainsValid` builds it anew and compares number, frame and
 * scale entry by entry. Both lists are sorted by number, so the order in which the system names
 * its screens does not matter.
 */
#include "AreaSelection.h"

#include "Screens.h"

#include <algorithm>

namespace zentrope {

std::vector<AreaSelection::DisplayGeometry> AreaSelection::geometries(const Rect& rect) {
    return geometries(rect, platform::Screens::current().screens());
}

std::vector<AreaSelection::DisplayGeometry> AreaSelection::geometries(const Rect& rect,
                                                                      const std::vector<platform::ScreenInfo>& screens) {
    std::vector<DisplayGeometry> result;
    for (const platform::ScreenInfo& screen : screens) {
        if (!screen.frame.intersects(rect) || !screen.displayID) continue;
        result.push_back({*screen.displayID, screen.frame, screen.scale});
    }
    std::ranges::stable_sort(result, {}, &DisplayGeometry::displayID);
    return result;
}

AreaSelection AreaSelection::snapshot(const Rect& rect) { return {rect, geometries(rect)}; }

bool AreaSelection::remainsValid() const { return remainsValid(geometries(rect)); }

bool AreaSelection::remainsValid(const std::vector<DisplayGeometry>& current) const {
    // Two empty lists are equal, so the first condition is needed.
    return !displays.empty() && current == displays;
}

} // namespace zentrope
