#pragma once

// From normalised boxes (0…1, origin at the bottom left) to the pixel rectangles a scan
// redacts: padded, or grown around a face, clipped to the image and integral.

#include "Geometry.h"

#include <QSize>

namespace zentrope::PrivateHandoffGeometry {

inline constexpr double defaultPadding = 8;
// Growth around a face, as shares of its box; each at least the padding.
inline constexpr double faceHorizontalGrowth = 0.25;
inline constexpr double faceTopGrowth = 0.375;
inline constexpr double faceBottomGrowth = 0.125;

// The box in pixels, not flipped; the zero rectangle for an empty box or image.
Rect pixelRect(const Rect& visionBox, QSize imageSize);
Rect paddedPixelRect(const Rect& visionBox, QSize imageSize, double padding = defaultPadding);
Rect faceRedactionRect(const Rect& visionBox, QSize imageSize);

// The intersection's area over the smaller area; 0 when they do not meet or one is empty.
double overlapRatio(const Rect& a, const Rect& b);

} // namespace zentrope::PrivateHandoffGeometry
