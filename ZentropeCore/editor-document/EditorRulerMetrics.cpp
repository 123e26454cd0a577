/*
 * Formats a ruler's length and places its label box beside the ruler. Size and position both
 * derive from the same text, so a caller must pass one pixel count throughout.
 */
#include "EditorRulerMetrics.h"

#include "EditorFont.h"
#include "ZentropeLocalisation.h"

#include <algorithm>

namespace zentrope::EditorRulerMetrics {

QString text(std::int64_t pixels) {
    return LF(QStringLiteral("%1$ld px"), static_cast<qlonglong>(std::max<std::int64_t>(1, pixels)));
}

Size labelSize(std::int64_t pixels) {
    const Size size = EditorFont::textSize(text(pixels), EditorFont::font(fontSize, EditorFont::Weight::semibold));
    return {size.width + 2 * labelHorizontalPadding, size.height + 2 * labelVerticalPadding};
}

Point labelOrigin(EditorRulerOrientation orientation, Point start, Point end, std::int64_t pixels) {
    const Size size = labelSize(pixels);
    const double offset = tickLength / 2 + labelGap;
    // Only the start supplies the cross-axis coordinate. From (0, 50) to (100, 50) with a 40 wide
    // label, the origin is (30, 66).
    if (orientation == EditorRulerOrientation::horizontal)
        return {(start.x + end.x) / 2 - size.width / 2, start.y + offset};
    return {start.x + offset, (start.y + end.y) / 2 - size.height / 2};
}

Rect labelRect(std::int64_t pixels, Point origin) { return {origin, labelSize(pixels)}; }

} // namespace zentrope::EditorRulerMetrics
