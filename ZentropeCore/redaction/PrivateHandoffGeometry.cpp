#include "PrivateHandoffGeometry.h"

#include <algorithm>

namespace zentrope::PrivateHandoffGeometry {

namespace {

Rect clippedIntegral(const Rect& rect, QSize imageSize) {
    const Rect clipped = rect.intersected(Rect(0, 0, imageSize.width(), imageSize.height()));
    if (clipped.isNull() || clipped.isEmpty()) return Rect::zero();
    return clipped.integral();
}

} // namespace

Rect pixelRect(const Rect& visionBox, QSize imageSize) {
    const Rect box = visionBox.standardized().intersected(Rect(0, 0, 1, 1));
    if (box.isNull() || box.width() <= 0 || box.height() <= 0 || imageSize.width() <= 0 || imageSize.height() <= 0)
        return Rect::zero();
    const double w = imageSize.width(), h = imageSize.height();
    return Rect(box.minX() * w, box.minY() * h, box.width() * w, box.height() * h);
}

Rect paddedPixelRect(const Rect& visionBox, QSize imageSize, double padding) {
    const Rect rect = pixelRect(visionBox, imageSize);
    if (rect.isEmpty()) return Rect::zero();
    const double grow = std::max(padding, 0.0);
    return clippedIntegral(Rect(rect.minX() - grow, rect.minY() - grow, rect.width() + 2 * grow, rect.height() + 2 * grow),
                           imageSize);
}

Rect faceRedactionRect(const Rect& visionBox, QSize imageSize) {
    const Rect rect = pixelRect(visionBox, imageSize);
    if (rect.isEmpty()) return Rect::zero();
    const double w = rect.width(), h = rect.height();
    const double side = std::max(faceHorizontalGrowth * w, defaultPadding);
    const double top = std::max(faceTopGrowth * h, defaultPadding);
    const double bottom = std::max(faceBottomGrowth * h, defaultPadding);
    return clippedIntegral(Rect(rect.minX() - side, rect.minY() - bottom, w + 2 * side, h + top + bottom), imageSize);
}

double overlapRatio(const Rect& a, const Rect& b) {
    const Rect meet = a.intersected(b);
    const double smaller = std::min(a.width() * a.height(), b.width() * b.height());
    if (meet.isNull() || meet.isEmpty() || smaller <= 0) return 0;
    return meet.width() * meet.height() / smaller;
}

} // namespace zentrope::PrivateHandoffGeometry
