#include "AreaComposition.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// Beyond this many pixels on a side no image is made.
constexpr double largestSide = 262144;

std::optional<double> outputScale(const std::vector<CapturedDisplay>& displays) {
    std::optional<double> largest;
    for (const CapturedDisplay& display : displays) {
        for (double candidate : {display.image.width() / display.frame.width(), display.image.height() / display.frame.height()})
            if (!largest || candidate > *largest) largest = candidate;
    }
    if (!largest || !std::isfinite(*largest) || *largest <= 0) return std::nullopt;
    return largest;
}

// A bottom-left rectangle of an image or canvas `height` pixels high, in Qt's top-left terms.
QRectF flipped(const Rect& r, double height) { return {r.minX(), height - r.maxY(), r.width(), r.height()}; }

} // namespace

std::optional<QImage> composeArea(const Rect& rect, const std::vector<CapturedDisplay>& displays) {
    const std::optional<double> scale = outputScale(displays);
    if (!scale) return std::nullopt;
    const double width = std::max(1.0, std::ceil(rect.width() * *scale));
    const double height = std::max(1.0, std::ceil(rect.height() * *scale));
    if (!(width <= largestSide && height <= largestSide)) return std::nullopt;
    // A single display that already holds exactly the area at the output density: nothing to compose.
    if (displays.size() == 1 && displays.front().frame == rect && displays.front().intersection == rect &&
        displays.front().image.size() == QSize(int(width), int(height)))
        return displays.front().image;

    QImage canvas(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const CapturedDisplay& display : displays) {
        const double sx = display.image.width() / display.frame.width();
        const double sy = display.image.height() / display.frame.height();
        if (!(sx > 0 && sy > 0)) continue;
        const Rect& i = display.intersection;
        const Rect source = Rect((i.minX() - display.frame.minX()) * sx, (i.minY() - display.frame.minY()) * sy,
                                 i.width() * sx, i.height() * sy)
                                .intersected(Rect(0, 0, display.image.width(), display.image.height()));
        if (source.isEmpty()) continue;
        // The cropped piece, scaled to the output density, starts at the intersection's place.
        const Rect target((i.minX() - rect.minX()) * *scale, (i.minY() - rect.minY()) * *scale,
                          source.width() * *scale / sx, source.height() * *scale / sy);
        painter.drawImage(flipped(target, height), display.image, flipped(source, display.image.height()));
    }
    painter.end();
    return canvas;
}

} // namespace zentrope
