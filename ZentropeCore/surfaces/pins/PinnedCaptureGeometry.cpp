/*
 * Works out where a new pin goes and how small it may get, as plain functions without state. The
 * frame is built in order: pixels to points, shrink, cascade, then clamp.
 */
#include "PinnedCaptureGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentrope::PinnedCaptureGeometry {

// NaN fails the comparison and infinity fails isfinite, so both end up as 1.
double usableScale(double backingScaleFactor) {
    return backingScaleFactor > 0 && std::isfinite(backingScaleFactor) ? backingScaleFactor : 1;
}

Size pointSize(Size pixelSize, double backingScaleFactor) {
    const double scale = usableScale(backingScaleFactor);
    return {pixelSize.width / scale, pixelSize.height / scale};
}

Point cascadeOffset(int index) {
    const double step = (std::max(index, 0) + 1) * cascadeStep;
    return {step, -step};
}

Rect initialFrame(Size pixelSize, double backingScaleFactor, const Rect& visibleFrame, std::optional<Point> origin,
                  int cascadeIndex) {
    const Size points = pointSize(pixelSize, backingScaleFactor);
    const double maxW = std::max(visibleFrame.width() * visibleShare, 1.0);
    const double maxH = std::max(visibleFrame.height() * visibleShare, 1.0);
    // 2000 × 1000 pixels at scale 2 are 1000 × 500 points; a 1440 × 875 frame allows 576 × 350, so
    // s is 0.576 and the pin 576 × 288.
    const double s = std::min({1.0, maxW / std::max(points.width, 1.0), maxH / std::max(points.height, 1.0)});
    const double w = std::max(points.width * s, 1.0);
    const double h = std::max(points.height * s, 1.0);
    const Point base = origin.value_or(Point{visibleFrame.midX() - w / 2, visibleFrame.midY() - h / 2});
    const Point offset = cascadeOffset(cascadeIndex);
    // The inner max makes the left edge win when the pin is wider than the frame.
    const double x = std::min(std::max(base.x + offset.x, visibleFrame.minX()),
                              std::max(visibleFrame.minX(), visibleFrame.maxX() - w));
    const double y = std::min(std::max(base.y + offset.y, visibleFrame.minY()),
                              std::max(visibleFrame.minY(), visibleFrame.maxY() - h));
    return {x, y, w, h};
}

Size minimumSize(Size initialSize) {
    // Written as negations so that NaN is caught too.
    if (!(initialSize.width > 0) || !(initialSize.height > 0)) return {minimumWidth, minimumHeight};
    const double aspect = initialSize.width / initialSize.height;
    // 200 × 100 has aspect 2, so the width is max(80, 120) = 120 and the height 60.
    const double width = std::max(minimumWidth, minimumHeight * aspect);
    if (width > initialSize.width) return initialSize;
    return {width, width / aspect};
}

} // namespace zentrope::PinnedCaptureGeometry
