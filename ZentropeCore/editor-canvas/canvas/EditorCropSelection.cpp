/*
 * Turns a drag into a crop rectangle in whole image pixels and places the label beside it.
 * pendingRect builds on dragRect and adds the minimum size; nothing here keeps state, so calls may
 * come in any order.
 */
#include "EditorCropSelection.h"

#include <algorithm>
#include <cmath>

namespace zentrope::EditorCropSelection {

std::optional<Rect> dragRect(Point from, Point to, Size imageSize) {
    const Rect spanned = Rect(from.x, from.y, to.x - from.x, to.y - from.y).standardized();
    const Rect clipped = spanned.intersected(Rect(0, 0, imageSize.width, imageSize.height));
    if (clipped.isNull() || clipped.width() <= 0 || clipped.height() <= 0) return std::nullopt;
    // Rounding follows clipping, so with whole-number image sizes the widened rectangle can't
    // leave the image.
    const double minX = std::floor(clipped.minX()), minY = std::floor(clipped.minY());
    return Rect(minX, minY, std::ceil(clipped.maxX()) - minX, std::ceil(clipped.maxY()) - minY);
}

std::optional<Rect> pendingRect(Point from, Point to, Size imageSize) {
    auto rect = dragRect(from, to, imageSize);
    if (!rect || rect->width() < minimumPixels || rect->height() < minimumPixels) return std::nullopt;
    return rect;
}

Rect topLeftRect(const Rect& rect, double imageHeight) {
    // On an image 800 high, a rectangle with y = 700 and height 100 starts at 0 from the top.
    return Rect(rect.minX(), imageHeight - rect.maxY(), rect.width(), rect.height());
}

QString sizeText(const Rect& rect) {
    return QStringLiteral("%1 \u00d7 %2 px").arg(qint64(std::llround(rect.width()))).arg(qint64(std::llround(rect.height())));
}

Rect labelRect(Size textSize, const Rect& selection, const Rect& visible, bool below) {
    // 8 points of padding left and right, 4 above and below.
    const double width = textSize.width + 16, height = textSize.height + 8;
    double y = 0, inset = 0;
    if (!below) {
        y = selection.maxY() + 6;
        if (y + height > visible.maxY() - 4) {
            y = selection.maxY() - 6 - height;
            inset = 6;
        }
    } else {
        y = selection.minY() - 6 - height;
        if (y < visible.minY() + 4) {
            y = selection.minY() + 6;
            inset = 6;
        }
    }
    const double x = selection.minX() + inset;
    const auto clamp = [](double value, double low, double high, double size) {
        // The low edge is applied last, so a label larger than the visible area starts at its left
        // or bottom margin.
        return std::min(std::max(low + 4, high - 4 - size), std::max(value, low + 4));
    };
    return Rect(clamp(x, visible.minX(), visible.maxX(), width), clamp(y, visible.minY(), visible.maxY(), height),
                width, height);
}

} // namespace zentrope::EditorCropSelection
