#pragma once

// The colour to draw a translation in over the region of its source text: the ink of the
// region (the mean of the 5 % of pixels farthest from its median background) when it stands out
// from the background, else black on light and white on dark backgrounds.

#include "EditorColor.h"
#include "Geometry.h"

class QImage;

namespace zentrope::TranslationTextColour {

// The smallest difference in luminance between ink and background for the ink to be used.
inline constexpr double minimumContrast = 0.3;
// The share of the region's pixels, farthest from the background, that make up the ink.
inline constexpr double inkShare = 0.05;

// The rectangle is in image pixels, origin at the bottom left; always opaque, black when the
// rectangle misses the image.
EditorColor sample(const QImage& image, const Rect& rect);

} // namespace zentrope::TranslationTextColour
