#pragma once

#include "Geometry.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

// One display. Frames are in global points with the origin at the bottom left of the main
// display, y growing upwards. The visible frame leaves out panels and docks (the work area).
struct ScreenInfo {
    QString name;
    Rect frame;
    Rect visibleFrame;
    double scale = 1; // device pixels per point
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class Screens {
public:
    virtual ~Screens() = default;
    // All displays, the main display first.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // The main display (the primary one), if there is any display.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;

    static Screens& current();
    static void setCurrent(std::shared_ptr<Screens> screens);
};

} // namespace zentrope::platform
