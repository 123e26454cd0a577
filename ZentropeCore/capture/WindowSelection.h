#pragma once

#include "Geometry.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope {

// One capturable window of another application, as the window overlay and the window lists
// show it. The frame is in global points (origin at the bottom left of the main display).
struct WindowSelection {
    std::uint32_t windowID = 0;
    Rect frame;
    QString title;
    QString applicationName;

    // "Application · Title", or the one that is not empty, or the localised "Window".
    QString label() const;

    // The first window of a front-to-back list whose frame contains the point; the minimum
    // edges are inside, the maximum edges are not.
    static std::optional<WindowSelection> frontmost(Point point, const std::vector<WindowSelection>& windows);

    friend bool operator==(const WindowSelection&, const WindowSelection&) = default;
};

} // namespace zentrope
