/*
 * Takes still images of the display under the pointer, of an area that may span displays, or of a
 * single window. The screen list and pointer are handed over at construction, and each capture
 * works from them: it settles which device pixels are wanted, has the grabber fetch them and
 * returns either an image or a CaptureError. An area is cut into one piece per display, fetched in
 * a single grab and composed again. Grabber and window list errors are turned into localised
 * messages on the way out.
 */
#include "StillImageCapture.h"

#include "AreaComposition.h"
#include "CaptureGeometry.h"
#include "ScreenGrabber.h"
#include "WindowList.h"
#include "ZentropeLocalisation.h"

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// The smallest block of a display's pixels that covers `area` (global points, inside the
// display), and the points that block covers.
struct PixelBlock {
    QRect pixels; // desktop device pixels
    Rect frame;   // global points
};

// Rounds outwards to whole pixels, then works the frame out again from the rounded pixels, so it
// describes exactly what is grabbed. On a display at x = 0 with scale 2, an area from x = 10.3 to
// 20.2 covers pixels floor(20.6) = 20 to ceil(40.4) = 41. That is 21 pixels, and the frame runs
// from x = 10 to 20.5.
PixelBlock pixelBlock(const platform::ScreenInfo& screen, const Rect& area) {
    const Rect& f = screen.frame;
    const QRect& p = screen.pixelFrame;
    // The frame must not be empty, as its size is the divisor; captureArea ensures that by passing
    // only screens that overlap the area.
    const double sx = p.width() / f.width(), sy = p.height() / f.height();
    // Display-local pixels, origin at the display's top left.
    const int left = std::clamp(int(std::floor((area.minX() - f.minX()) * sx)), 0, p.width());
    const int right = std::clamp(int(std::ceil((area.maxX() - f.minX()) * sx)), 0, p.width());
    // Global y runs up and pixel rows run down, so rows are measured from the display's upper edge
    // and the area's maxY gives the first row.
    const int top = std::clamp(int(std::floor((f.maxY() - area.maxY()) * sy)), 0, p.height());
    const int bottom = std::clamp(int(std::ceil((f.maxY() - area.minY()) * sy)), 0, p.height());
    const double maxY = f.maxY() - top / sy;
    return {QRect(p.x() + left, p.y() + top, right - left, bottom - top),
            Rect(f.minX() + left / sx, maxY - (bottom - top) / sy, (right - left) / sx, (bottom - top) / sy)};
}

CaptureError failed(const QString& reason) { return CaptureError::unavailable(LF("ScreenCaptureKit failed: %1$@", reason)); }

} // namespace

// `isCancelled` has to hold a callable, because captureArea calls it without testing for an empty
// function.
StillImageCapture::StillImageCapture(platform::ScreenGrabber& grabber, platform::WindowList& windowList,
                                     std::vector<platform::ScreenInfo> screens, std::optional<Point> pointer,
                                     std::function<bool()> isCancelled)
    : grabber_(grabber), windowList_(windowList), screens_(std::move(screens)), pointer_(pointer),
      isCancelled_(std::move(isCancelled)) {}

CaptureError StillImageCapture::error(platform::GrabError error) {
    switch (error) {
    case platform::GrabError::connectionFailed: return failed(L("Zentrope could not connect to the X server."));
    case platform::GrabError::timedOut: return failed(L("The X server did not answer within 10 seconds."));
    case platform::GrabError::busy: return failed(L("Zentrope was too busy to hide its own windows within 10 seconds."));
    case platform::GrabError::unsupportedFormat:
        return CaptureError::unavailable(L("Zentrope could not convert the captured frame."));
    // These three share the general message below. For a window capture, captureWindow deals with
    // noWindow and outsideDesktop itself, so from there only noImage comes this far.
    case platform::GrabError::noImage:
    case platform::GrabError::outsideDesktop:
    case platform::GrabError::noWindow: break;
    }
    return CaptureError::unavailable(L("Zentrope received no image from ScreenCaptureKit."));
}

QString StillImageCapture::reason(platform::WindowListError error) {
    return error == platform::WindowListError::timedOut ? L("The X server did not answer within 10 seconds.")
                                                        : L("Zentrope could not connect to the X server.");
}

std::expected<std::vector<QImage>, CaptureError> StillImageCapture::grab(const std::vector<QRect>& regions) const {
    auto images = grabber_.grab(regions);
    if (!images) return std::unexpected(error(images.error()));
    // The move is needed because the value sits inside another expected type; returning it plainly
    // would copy the vector.
    return std::move(*images);
}

StillImageCapture::Result StillImageCapture::captureFullDisplay() const {
    const std::optional<platform::ScreenInfo> display = CaptureGeometry::displayUnderPointer(screens_, pointer_);
    if (!display) return std::unexpected(CaptureError::noDisplay());
    auto images = grab({display->pixelFrame});
    if (!images) return std::unexpected(images.error());
    // One region was asked for, so the first image is the whole answer.
    return std::move(images->front());
}

StillImageCapture::Result StillImageCapture::captureArea(const Rect& rect) const {
    std::vector<CapturedDisplay> pieces;
    std::vector<QRect> regions;
    for (const platform::ScreenInfo& screen : screens_) {
        // Screens without an ID or without pixels have nothing to grab and are left out before any
        // scale is worked out.
        if (!screen.displayID || screen.pixelFrame.isEmpty()) continue;
        const Rect intersection = rect.intersected(screen.frame);
        if (intersection.isEmpty()) continue;
        const PixelBlock block = pixelBlock(screen, intersection);
        if (block.pixels.isEmpty()) continue;
        // Both lists grow together, and only after every check has passed, so index i means the
        // same display in each. The image stays empty until the grab. An area from x = 900 to 1100
        // over displays meeting at 1000 gives two pieces, 900 to 1000 and 1000 to 1100.
        pieces.push_back({QImage(), block.frame, intersection});
        regions.push_back(block.pixels);
    }
    // Returning here avoids a grab with no regions when the area touches no usable display.
    if (pieces.empty()) return std::unexpected(CaptureError::noDisplay());
    // Every display's share in one grab, so Zentrope's windows leave the screen once.
    auto images = grab(regions);
    if (!images) return std::unexpected(images.error());
    // Asked after the grab, which can take a while, and before the work of composing. A grab that
    // failed is reported as its own error even if the capture was cancelled meanwhile.
    if (isCancelled_()) return std::unexpected(CaptureFailure::cancellation());
    // Relies on the grabber returning the images in the order of the regions.
    for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i].image = std::move((*images)[i]);
    std::optional<QImage> composed = composeArea(rect, pieces);
    if (!composed) return std::unexpected(CaptureError::unavailable(L("Zentrope could not compose the selected area.")));
    return std::move(*composed);
}

StillImageCapture::Result StillImageCapture::captureWindow(std::uint32_t windowID) const {
    // The list is read anew for each capture, so the window's present frame is used and one that
    // has closed is noticed.
    auto windows = windowList_.windows(screens_);
    if (!windows) return std::unexpected(failed(reason(windows.error())));
    const auto window = std::ranges::find(*windows, windowID, &platform::WindowInfo::id);
    // The test for end has to come first, as the others dereference the iterator. Hidden windows
    // and the application's own are answered just like missing ones.
    if (window == windows->end() || !window->isOnScreen || window->isOwn) return std::unexpected(CaptureError::noWindow());
    // The window's own pixels, wherever it lies and whatever covers it.
    auto image = grabber_.grabWindow(windowID, window->pixelFrame);
    if (!image) {
        switch (image.error()) {
        // The window was listed a moment ago but can close before the grab reaches it, so this
        // gets the same answer as a window not found.
        case platform::GrabError::noWindow: return std::unexpected(CaptureError::noWindow());
        case platform::GrabError::outsideDesktop:
            return std::unexpected(CaptureError::unavailable(L("Zentrope could not capture the selected window.")));
        default: return std::unexpected(error(image.error()));
        }
    }
    return std::move(*image);
}

} // namespace zentrope
