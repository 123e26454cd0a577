#pragma once

#include "Geometry.h"
#include "WindowSelection.h"

#include <optional>
#include <vector>

namespace zentrope::platform {
struct ScreenInfo;
struct WindowInfo;
} // namespace zentrope::platform

namespace zentrope {

// The capture service's two coordinate systems and the lookups built on them. Window lists and
// display bounds come in Quartz points (origin at the top left of the main display, y down);
// everything the rest of the system sees is in global points (origin at the bottom left of the
// main display, y up).
namespace CaptureGeometry {

struct DisplayCoordinateGeometry {
    Rect quartzFrame;
    Rect appKitFrame;
    friend bool operator==(const DisplayCoordinateGeometry&, const DisplayCoordinateGeometry&) = default;
};

// One geometry per numbered display, in screen-list order.
std::vector<DisplayCoordinateGeometry> displayCoordinateGeometries(const std::vector<platform::ScreenInfo>& screens);

// The global-point rectangle of a Quartz rectangle, through the first display it meets;
// unchanged when it meets none.
Rect appKitFrame(const Rect& quartzRect, const std::vector<DisplayCoordinateGeometry>& geometries);

// The capturable windows front to back: on screen, in the ordinary layer, not Zentrope's and at
// least 2 × 2 points.
std::vector<WindowSelection> windowSelections(const std::vector<platform::WindowInfo>& windows,
                                              const std::vector<platform::ScreenInfo>& screens);

// The display for a full-display capture: the first display whose frame holds the pointer when
// it has a number, else the first numbered display; none without one.
std::optional<platform::ScreenInfo> displayUnderPointer(const std::vector<platform::ScreenInfo>& screens,
                                                        std::optional<Point> pointer);

} // namespace CaptureGeometry

} // namespace zentrope
