#pragma once

#include "CaptureError.h"
#include "Geometry.h"
#include "Screens.h"

#include <QImage>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace zentrope::platform {
class ScreenGrabber;
class WindowList;
enum class GrabError;
enum class WindowListError;
} // namespace zentrope::platform

namespace zentrope {

// Turns one capture request into one bitmap: the display under the pointer, an area across
// any displays, or one window. X11 has no frames to wait for: the grab itself is the frame.
// Runs on the capture queue, with the displays as they were when the request was made.
class StillImageCapture {
public:
    using Result = std::expected<QImage, CaptureFailure>;

    StillImageCapture(platform::ScreenGrabber& grabber, platform::WindowList& windowList,
                      std::vector<platform::ScreenInfo> screens, std::optional<Point> pointer,
                      std::function<bool()> isCancelled);

    Result captureFullDisplay() const;
    // `rect` in global points.
    Result captureArea(const Rect& rect) const;
    // Found again in a fresh window list; gone, off screen or Zentrope's own gives noWindow.
    Result captureWindow(std::uint32_t windowID) const;
    // Once the windows of ours that the last capture took off the screen are back.
    void awaitOwnWindows() const { grabber_.awaitOwnWindows(); }

    // The texts the user sees for the platform's failures.
    static CaptureError error(platform::GrabError error);
    static QString reason(platform::WindowListError error);

private:
    std::expected<std::vector<QImage>, CaptureError> grab(const std::vector<QRect>& regions) const;

    platform::ScreenGrabber& grabber_;
    platform::WindowList& windowList_;
    std::vector<platform::ScreenInfo> screens_;
    std::optional<Point> pointer_;
    std::function<bool()> isCancelled_;
};

} // namespace zentrope
