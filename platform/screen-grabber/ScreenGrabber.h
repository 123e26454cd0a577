#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace zentrope::platform {

enum class GrabError {
    connectionFailed,  // the X server cannot be reached
    timedOut,          // the server did not answer within 10 s
    busy,              // Zentrope's main thread did not take its windows off the screen within 10 s
    noImage,           // the server gave no image for a region
    unsupportedFormat, // the server's pixels are in a layout Zentrope cannot read
    outsideDesktop,    // a region is empty or reaches beyond the desktop
    noWindow,          // the window is gone or not on the screen
};

// Stills of the desktop at native pixels. Zentrope's own windows never appear in them: X11
// cannot leave windows out of a grab, so they are taken off the screen around it.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // One image per region, in the desktop's device pixels (origin at its top left, y down; see
    // ScreenInfo::pixelFrame), all taken in one go. Images are Format_RGB32, opaque, at the
    // regions' sizes. Best called off the main thread: it waits (at most 10 s) for the main thread
    // to take Zentrope's windows away, and it blocks while the server answers. On the main thread
    // it does that work itself and blocks it for the grab.
    virtual std::expected<std::vector<QImage>, GrabError> grab(const std::vector<QRect>& regions) = 0;

    // The pixels of one top-level window of another client (`window`, its X id), with the frame
    // the window manager draws around it, whether or not other windows cover it, and wherever it
    // lies. `frame` is where that frame lies on the desktop (device pixels): where the server
    // cannot give a window's own pixels, the window is raised and that part of the screen is
    // grabbed instead. Format and threads as for grab().
    virtual std::expected<QImage, GrabError> grabWindow(std::uint32_t window, const QRect& frame) = 0;

    // Whether this application's windows show what lies under their translucent parts: true
    // under a compositing manager, and where the application does not draw on this X server.
    // Without one, a translucent window shows black where it is clear. Main thread.
    virtual bool translucentWindowsShow() = 0;

    // Closes windows of this application for good: `close` runs on the main thread, and `then`
    // on the main thread once the screen has been drawn again in `region` (device pixels), where
    // those windows lay, or once the redraw limit has passed. A grab waits only for what lay under
    // the windows it takes off itself; one made after `then` does not take what the closed windows
    // showed for the windows under them, as long as those draw within the limit. Main thread.
    // Here both run at once.
    virtual void closeWindows(const QRegion& region, std::function<void()> close, std::function<void()> then);

    // Waits (boundedly) until the windows of this application that the last grab took off the
    // screen are back where they were, which a grab otherwise leaves to the window manager beside
    // the caller's work. For a caller that goes on to act where they stood (wheel events for the
    // window under them, which must not land on one of ours on its way back). Any thread but the
    // main thread.
    virtual void awaitOwnWindows() {}

    // The grabber the application uses: the X server's unless another was set.
    static std::shared_ptr<ScreenGrabber> shared();
    static void setShared(std::shared_ptr<ScreenGrabber> grabber);
};

} // namespace zentrope::platform
