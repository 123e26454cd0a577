#pragma once

#include <QImage>
#include <QRect>

#include <expected>
#include <memory>
#include <vector>

namespace zentrope::platform {

enum class GrabError {
    connectionFailed,  // the X server cannot be reached
    timedOut,          // the server or the main thread did not answer within 10 s
    noImage,           // the server gave no image for a region
    unsupportedFormat, // the server's pixels are in a layout Zentrope cannot read
    outsideDesktop,    // a region is empty or reaches beyond the desktop
};

// Stills of the desktop at native pixels. Zentrope's own windows never appear in them: X11
// cannot leave windows out of a grab, so they are taken off the screen around it.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // One image per region, in the desktop's device pixels (origin at its top left, y down; see
    // ScreenInfo::pixelFrame), all taken in one go. Images are Format_RGB32, opaque, at the
    // regions' sizes. Call it off the main thread: it waits (at most 10 s) for the main thread to
    // take Zentrope's windows away, and it blocks while the server answers.
    virtual std::expected<std::vector<QImage>, GrabError> grab(const std::vector<QRect>& regions) = 0;

    // The grabber the application uses: the X server's unless another was set.
    static std::shared_ptr<ScreenGrabber> shared();
    static void setShared(std::shared_ptr<ScreenGrabber> grabber);
};

} // namespace zentrope::platform
