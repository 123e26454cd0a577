#pragma once

// The crop rectangle's geometry: image pixels with the origin at the bottom left, except
// topLeftRect's result and labelRect, which works in view points.

#include "Geometry.h"

#include <QString>

#include <optional>

namespace zentrope::EditorCropSelection {

// The smallest width and height of a pending crop.
inline constexpr double minimumPixels = 4;

// The rectangle between two points, cut to the image and widened to whole pixels; none when
// nothing of it lies on the image.
std::optional<Rect> dragRect(Point from, Point to, Size imageSize);
// dragRect when at least minimumPixels on both sides.
std::optional<Rect> pendingRect(Point from, Point to, Size imageSize);
// The same rectangle measured from the image's top-left corner.
Rect topLeftRect(const Rect& rect, double imageHeight);
// "640 × 480 px"; not localised.
QString sizeText(const Rect& rect);
// Where a label of the text size goes beside the selection, kept 4 points inside `visible`.
Rect labelRect(Size textSize, const Rect& selection, const Rect& visible, bool below);

} // namespace zentrope::EditorCropSelection
