#pragma once

#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

// Takes every visible top-level window of this process off the screen for the length of a grab
// and puts each back exactly as it was: place, size, window manager states (maximised, above,
// sticky, …), stacking order and the keyboard focus of the desktop.
//
// Under a compositing manager the windows turn fully transparent (_NET_WM_WINDOW_OPACITY 0 on
// their frames), which the manager honours without knowing anything else happened. Without
// one, a window can only leave the screen by being unmapped, which the window manager takes as
// a withdrawal: it forgets the window's state and places it anew when it comes back. So before
// unmapping, the state is read, and when mapping again it is handed back explicitly (the states
// on the withdrawn window, then geometry, stacking and focus through the manager's messages).
//
// The windows are unmapped and mapped on Qt's own connection, in step with Qt's requests, and
// Qt's idea of them (visible, a running dialog) stays as it was: a toolkit hide would end a
// running dialog and tell every widget it was hidden. The steps that touch the windows run on
// the main thread; the waits run on the calling thread with its own connection, each bounded.
//
// A window of ours that another client holds inside its own (the tray icon in its panel) is
// that client's to show: it stays, and so does the client's window.
class OwnWindowHiding {
public:
    // For a still: every window of ours leaves the screen.
    explicit OwnWindowHiding(xcb_connection_t* connection);
    // For a recording of `region` (root pixels), for its whole length: every window the person
    // can move (one the window manager manages) leaves, wherever it is, since it could be moved
    // into the region; windows outside the manager's control stay where they lie outside the
    // region, as the recording's own outline does.
    OwnWindowHiding(xcb_connection_t* connection, const QRect& region);
    ~OwnWindowHiding();
    OwnWindowHiding(const OwnWindowHiding&) = delete;
    OwnWindowHiding& operator=(const OwnWindowHiding&) = delete;

    // Takes the windows that are on the screen now off it and waits until the server has
    // processed that and the window manager has taken their frames away. False when the main
    // thread did not get to it within `timeout`; nothing is then touched, now or later.
    bool hide(std::chrono::milliseconds timeout);
    // Puts the hidden windows back, skipping those closed or hidden since, and waits (within
    // `timeout`) until they are settled, so that the next grab finds them as they were. When the
    // main thread answers late, the windows are still put back once it gets to them. With
    // `later`, the wait is left to waitUntilRestored(), so that a grab's image need not wait for
    // the window manager; the next grab waits for it before it hides anything.
    enum class Settling { wait, later };
    void restore(std::chrono::milliseconds timeout, Settling settling = Settling::wait);
    // The wait that restore() left for later; nothing when there is none.
    void waitUntilRestored(std::chrono::milliseconds timeout);

    // Whether hide() took any window off the screen.
    bool hidWindows() const;
    // Whether a compositing manager runs, so that the screen changes only once it repaints.
    bool compositorRuns() const;
    // What the screen showed of the hidden windows' frames (root pixels): what others redraw.
    QRegion vacatedRegion() const;
    // The frames that turned transparent rather than leaving the screen (under a compositing
    // manager): still mapped, though nothing of them shows.
    std::vector<xcb_window_t> transparentFrames() const;

    // The windows taken off and what they were like; shared with the main thread's work.
    struct Snapshot;

private:
    void waitUntilSettled(std::chrono::milliseconds timeout) const;

    xcb_connection_t* connection_;
    std::optional<QRect> region_;
    std::shared_ptr<Snapshot> snapshot_;
};

} // namespace zentrope::platform
