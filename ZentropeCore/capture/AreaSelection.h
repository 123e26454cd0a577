#pragma once

#include "Geometry.h"

#include <cstdint>
#include <vector>

namespace zentrope::platform {
struct ScreenInfo;
}

namespace zentrope {

// A chosen rectangle of the desktop in global points (origin at the bottom left of the main
// display), with the displays it crossed when it was chosen, so that repeating it later can
// tell whether the same rectangle still means the same pixels.
struct AreaSelection {
    struct DisplayGeometry {
        std::uint32_t displayID = 0;
        Rect frame;       // global points
        double scale = 1; // pixels per point
        friend bool operator==(const DisplayGeometry&, const DisplayGeometry&) = default;
    };

    Rect rect;
    // Every numbered display whose frame intersected `rect`, by ascending displayID.
    std::vector<DisplayGeometry> displays;

    // The displays a rectangle crosses now (main thread: reads the current screens).
    static std::vector<DisplayGeometry> geometries(const Rect& rect);
    static std::vector<DisplayGeometry> geometries(const Rect& rect, const std::vector<platform::ScreenInfo>& screens);
    // The rectangle with the displays it crosses now.
    static AreaSelection snapshot(const Rect& rect);

    // Whether the displays under `rect` are still exactly the recorded ones. A selection over no
    // display is never valid.
    bool remainsValid() const;
    bool remainsValid(const std::vector<DisplayGeometry>& current) const;

    friend bool operator==(const AreaSelection&, const AreaSelection&) = default;
};

} // namespace zentrope
