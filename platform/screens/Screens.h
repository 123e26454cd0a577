#pragma once

#include "Geometry.h"

#include <QRect>
#include <QString>

#include <cstdint>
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
    // The display's number, stable for the session (on X11 the RandR monitor's name atom); none
    // when the desktop gives the display no number.
    std::optional<std::uint32_t> displayID{};
    // The frame in Quartz points: origin at the top left of the main display, y growing downwards.
    Rect quartzFrame{};
    // The display in native device pixels of the whole desktop (origin at its top left, y down):
    // the coordinates the screen grabber takes. Its size is the display's native pixel size.
    QRect pixelFrame{};
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class Screens {
public:
    virtual ~Screens() = default;
    // All displays, the main display first.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // The main display (the primary one), if there is any display.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;
    // The pointer in global points (origin at the bottom left of the main display), if known.
    virtual std::optional<Point> pointerLocation() const { return std::nullopt; }
    // The first display, in list order, whose frame contains the pointer (minimum edges inside,
    // maximum edges outside); none when the pointer is unknown or outside every display.
    std::optional<ScreenInfo> screenUnderPointer() const;

    static Screens& current();
    static void setCurrent(std::shared_ptr<Screens> screens);
};

} // namespace zentrope::platform
