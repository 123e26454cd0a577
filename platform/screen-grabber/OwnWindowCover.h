#pragma once

#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace zentrope::platform {

// Keeps the windows of this process that come onto the screen during a recording out of its
// frames, while the person still sees and uses them: the tray menu, Preferences opened from it,
// a toast, the Send to picker. OwnWindowHiding takes the windows that are there when the
// recording starts off the screen; these come later and must stay usable, so the frames show,
// where they lie, the pixels of the last frame taken before (the screen under them cannot be
// read without a compositing manager).
//
// It follows the root's children on the stream's own connection (SubstructureNotify): windows
// created by Qt's connection (popups and other unmanaged windows) are ours, and so is a
// window manager's frame once a window of ours is put into it. Events come in order with the
// replies, so once a grab's reply is in, every change made before that grab has been read:
// a window counts for a frame when it was ours and on the screen at any moment since the frame
// before, so one that comes and goes between two grabs is covered too.
//
// Under a compositing manager a window's pixels come and go with the manager's repaint, a
// moment after the server's change, and its shadow reaches past it: a window is covered with a
// margin for the shadow, and for a while after it left or moved.
class OwnWindowCover {
public:
    // `connection` is the stream's; `region` in root pixels. `present` are frames of ours on the
    // screen that need no cover (made fully transparent); they count again once unmapped.
    OwnWindowCover(xcb_connection_t* connection, xcb_window_t root, const QRect& region, bool compositorRuns,
                   std::vector<xcb_window_t> present);

    // Asks the server for the events, and learns the windows of ours on the screen now.
    void start();
    // One event read from the connection; those of the root's children change what is covered.
    void handle(const xcb_generic_event_t* event);
    // The part of the region (relative to its top left) to take from the frame before: every
    // window of ours on the screen since the last call, or still there.
    QRegion takeCovered();

    // How far a compositing manager's shadow may reach past a window.
    static constexpr int shadowMargin = 48;
    // How long a compositing manager may take to repaint what a window left, on a busy machine.
    static constexpr std::chrono::milliseconds repaintAllowance{1000};

private:
    struct Window {
        QRect rect;             // the outside, border included, root pixels
        bool ours = false;      // created by Qt, or a frame holding a window of ours
        bool mapped = false;
        bool exempt = false;    // transparent, from before the recording
        bool translucent = false; // a 32-bit window, which compositing managers give no shadow
        bool placed = false;    // rect from the window's creation, or read from the server
        bool known = false;     // depth read from the server
    };
    using Clock = std::chrono::steady_clock;

    bool createdByQt(xcb_window_t window) const;
    // Reads the window's depth, and its rect unless its events give that (one round trip);
    // false when it is gone.
    bool learn(xcb_window_t id, Window& window);
    // The root's child that holds `window`, when no client's window lies on the way (a window of
    // ours embedded in another program's, as the tray icon is in its panel, is that program's).
    std::optional<xcb_window_t> frameHolding(xcb_window_t parent);
    bool isClientWindow(xcb_window_t window);
    // Notes the window's part of the region while it shows.
    void note(const Window& window);
    QRect coverFor(const Window& window) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    QRect region_;
    bool compositorRuns_;
    std::uint32_t qtBase_ = 0, qtMask_ = 0;
    std::map<xcb_window_t, Window> windows_;
    QRegion covered_; // root pixels, since the last takeCovered()
    // Under a compositing manager: what was covered lately, until when it stays covered.
    std::vector<std::pair<QRect, Clock::time_point>> lingering_;
};

} // namespace zentrope::platform
