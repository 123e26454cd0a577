#pragma once

#include <QPoint>
#include <QRegion>

#include <xcb/xcb.h>

#include <chrono>
#include <unordered_map>
#include <vector>

namespace zentrope::platform {

// Tells when the screen has been drawn again where Zentrope's windows were taken off it. Once a
// window leaves, the windows under it (or, under a compositing manager, the manager) draw what
// it covered; the Damage extension reports every drawing on the root window, its children
// included. The uncovered region is taken as redrawn once every pixel of it has been drawn
// since the watch began and nothing has been drawn there for a short quiet time: a client
// that answers its exposure draws at once and in one go. No later than the limit, whatever
// happened, which is what a fixed wait took before.
//
// A damage of the root hears only what is drawn on the root itself: the server's fills of
// windows' backgrounds and a compositing manager's frames. An application draws in its own
// windows, which get damages of their own. The server first fills what was uncovered with each
// window's background, which is drawing too, but for an application's window (xterm's white,
// say) not yet its content. So the watch also hears the exposures the server sends: an exposed
// part of an application's window counts only once it is drawn after its exposure. The root's
// and the window manager's frames' backgrounds are their content, and count as they are filled.
//
// On a private connection of the calling thread, whose events nobody else reads.
class ExposureWatch {
public:
    // Starts watching before the windows leave: the server has seen the watch once this returns.
    ExposureWatch(xcb_connection_t* connection, xcb_window_t root);
    ~ExposureWatch();
    ExposureWatch(const ExposureWatch&) = delete;
    ExposureWatch& operator=(const ExposureWatch&) = delete;

    // False when the server has no Damage extension: waits then last their limit.
    bool isWatching() const { return watching_; }

    // Waits until `region` (root pixels) is drawn and quiet, or until `limit` has passed.
    // Returns whether it was drawn before the limit.
    bool waitUntilRedrawn(const QRegion& region, std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

private:
    struct Exposed {
        QPoint origin;          // of the window's inside, in root pixels
        bool applicationDraws;  // an application's window, not the root or a manager's frame
    };
    void discardEvents();
    void hearExposures(xcb_window_t root);

    xcb_connection_t* connection_;
    std::uint32_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
    bool watching_ = false;
    // The windows whose exposures this watch hears, each as it was when the watch began.
    std::unordered_map<xcb_window_t, Exposed> exposed_;
    // The damages of the applications' windows, whose drawing the root's damage does not hear.
    std::vector<std::uint32_t> windowDamages_;
};

} // namespace zentrope::platform
