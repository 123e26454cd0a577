#pragma once

#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <vector>

namespace zentrope::platform {

// Takes every visible top-level window of this process off the X screen for the length of a
// grab and brings them back afterwards. The windows are unmapped on Qt's own connection, so
// Qt's idea of them (visible, geometry, a running dialog) stays as it was. The steps that touch
// the windows run on the main thread; the waits for the server and the window manager run on
// the calling thread with its own connection, and every one of them is bounded.
class OwnWindowHiding {
public:
    explicit OwnWindowHiding(xcb_connection_t* connection) : connection_(connection) {}

    // Unmaps the windows that are on the screen now and waits until the server has processed
    // that and the window manager has taken their frames away. False when the main thread did
    // not get to it within `timeout`; nothing is then unmapped, now or later.
    bool hide(std::chrono::milliseconds timeout);
    // Maps the hidden windows again, skipping those closed or hidden since, and waits (within
    // `timeout`) until they are back on the screen, so that the next grab finds them settled.
    void restore(std::chrono::milliseconds timeout);

    // Whether hide() unmapped any window.
    bool hidWindows() const { return !windows_.empty(); }
    // Whether a compositing manager runs, so that the screen changes only once it repaints.
    bool compositorRuns() const { return compositorRuns_; }

private:
    // Waits until each window is (or is not) viewable; a destroyed window counts as not.
    void waitUntilViewable(std::vector<xcb_window_t> windows, bool viewable, std::chrono::milliseconds timeout) const;

    xcb_connection_t* connection_;
    std::vector<QPointer<QWindow>> windows_;
    std::vector<xcb_window_t> frames_;
    bool compositorRuns_ = false;
};

} // namespace zentrope::platform
