/*
 * Turns a rectangle in floating-point coordinates into a whole pixel size, or into none when it
 * cannot be rendered. The checks go from finiteness to sign to range, and only then are the sides
 * converted to integers.
 */
#include "ImageSizeLimits.h"

#include <cmath>

namespace zentrope::ImageSizeLimits {

bool hasFiniteEdges(const Rect& rect) {
    if (rect.isNull()) return false;
    // The far edges are tested too, because finite parts can add up to infinity: 1e308 + 1e308 is
    // beyond a double.
    for (double v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, rect.minX(), rect.minY(),
                     rect.maxX(), rect.maxY()}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

std::optional<QSize> renderablePixelSize(const Rect& rect) {
    if (!hasFiniteEdges(rect)) return std::nullopt;
    const double width = std::ceil(rect.width());
    const double height = std::ceil(rect.height());
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    // Must come before the casts: converting a double that does not fit the integer type is
    // undefined.
    if (width > double(maximumSide) || height > double(maximumSide)) return std::nullopt;
    const auto w = static_cast<std::int64_t>(width);
    const auto h = static_cast<std::int64_t>(height);
    if (!isRenderable(w, h)) return std::nullopt;
    return QSize(int(w), int(h));
}

} // namespace zentrope::ImageSizeLimits
