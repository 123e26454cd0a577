#pragma once

#include "Geometry.h"
#include "PostCaptureSurface.h"
#include "Screens.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace zentrope {

namespace platform {
class UserDefaults;
}

// Remembers one window origin per post-capture surface, so that the Tiny Preview and the
// editor reopen where the user last left them, pulled onto a screen that can show them.
// Origins are the bottom-left corner of the window frame in global points, stored as
// [x, y] under "zentrope.surfacePosition.<surface>". Main thread only.
class SurfacePositionStore {
public:
    SurfacePositionStore() = delete;

    static QString key(PostCaptureSurface surface);

    static void save(Point origin, PostCaptureSurface surface, platform::UserDefaults& defaults);
    static void save(Point origin, PostCaptureSurface surface);

    // The remembered origin; none when absent or not exactly two numbers.
    static std::optional<Point> origin(PostCaptureSurface surface, const platform::UserDefaults& defaults);
    static std::optional<Point> origin(PostCaptureSurface surface);

    // The origin moved so that a window of the size lies within the visible frame where it
    // fits; on an axis where it does not fit, it starts at the frame's minimum.
    static Point clampedOrigin(Point origin, Size windowSize, const Rect& visibleFrame);

    // The frame for a window of the size: the remembered origin clamped into the visible frame
    // of the first screen it touches, else of the main screen (the list's first, as
    // platform::Screens orders it). None when nothing is remembered or there is no screen.
    static std::optional<Rect> restoredFrame(PostCaptureSurface surface, Size size,
                                             const platform::UserDefaults& defaults,
                                             const std::vector<platform::ScreenInfo>& screens);
    static std::optional<Rect> restoredFrame(PostCaptureSurface surface, Size size);

    // Moves the window to its restored frame (its size unchanged, nothing written), or centres
    // it on the main screen's visible frame and remembers that origin.
    static void restoreOrCentre(QWidget* window, PostCaptureSurface surface, platform::UserDefaults& defaults,
                                const platform::Screens& screens);
    static void restoreOrCentre(QWidget* window, PostCaptureSurface surface);
};

} // namespace zentrope
