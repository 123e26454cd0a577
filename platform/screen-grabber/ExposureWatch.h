#pragma once

#include <QRegion>

#include <xcb/xcb.h>

#include <chrono>

namespace zentrope::platform {

// Tells when the screen has been drawn again where Zentrope's windows were taken off it. Once a
// window leaves, the windows under it (or, under a compositing manager, the manager) draw what
// it covered; the Damage extension reports every drawing on the root window, its children
// included. The uncovered region is taken as redrawn once every pixel of it has been drawn
// since the watch began and nothing has been drawn there for a short quiet time: a client
// that answers its exposure draws at once and in one go. No later than the limit, whatever
// happened, which is what a fixed wait took before.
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
    void discardEvents();

    xcb_connection_t* connection_;
    std::uint32_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
    bool watching_ = false;
};

} // namespace zentrope::platform
