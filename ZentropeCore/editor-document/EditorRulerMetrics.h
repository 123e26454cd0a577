#pragma once

// Sizes of a ruler's drawing in pixels. A tick reaches 6 (half the tick length) to each side of
// the line; the label box starts 16 (6 + 10) beside the line.

#include "EditorRulerOrientation.h"
#include "Geometry.h"

#include <QString>

#include <cstdint>

namespace zentrope::EditorRulerMetrics {

inline constexpr double lineWidth = 3;
inline constexpr double tickLength = 12;
inline constexpr double labelGap = 10;
inline constexpr double labelHorizontalPadding = 6;
inline constexpr double labelVerticalPadding = 4;
inline constexpr double fontSize = 14;

// "%1$ld px" with at least 1.
QString text(std::int64_t pixels);
// The label text's size in the semibold interface font of 14 pixels, plus the padding.
Size labelSize(std::int64_t pixels);
// The label centred above a horizontal ruler or right of a vertical one.
Point labelOrigin(EditorRulerOrientation orientation, Point start, Point end, std::int64_t pixels);
Rect labelRect(std::int64_t pixels, Point origin);

} // namespace zentrope::EditorRulerMetrics
