#pragma once

// The size gate every image of the system keeps to (imports are checked on their header, the
// editor document's bitmaps before they are made): each side
// 1…262,144 pixels, at most 64,000,000 pixels (decimal, not 64 × 2^20) and at most
// 268,435,456 bytes of RGBA. A size beyond it gives no image, or refuses the edit, instead of
// an allocation that may fail or exhaust memory.

#include "Geometry.h"

#include <QSize>

#include <cstdint>
#include <optional>

namespace zentrope::ImageSizeLimits {

inline constexpr std::int64_t maximumSide = 262'144;
inline constexpr std::int64_t maximumPixels = 64'000'000;
inline constexpr std::int64_t maximumBytes = 268'435'456;

constexpr bool isRenderable(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide) return false;
    const std::int64_t pixels = width * height; // cannot overflow: both sides are capped above
    return pixels <= maximumPixels && pixels * 4 <= maximumBytes;
}

inline bool isRenderable(QSize size) { return isRenderable(size.width(), size.height()); }

// True when every edge of the rectangle is a finite number and the rectangle is not null.
bool hasFiniteEdges(const Rect& rect);

// The pixel size of a rectangle, width and height rounded up, when it passes the gate; none for
// a null, non-finite or sizeless rectangle or one beyond the limits.
std::optional<QSize> renderablePixelSize(const Rect& rect);

} // namespace zentrope::ImageSizeLimits
