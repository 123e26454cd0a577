// Ruler snapping: a placed ruler spans the run of like-coloured pixels under the pointer along
// its row or column, so one click measures a bar, a gap or a margin in whole pixels.

#include "EditSession.h"

#include "ImageSizeLimits.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zentrope {

namespace {

// Neighbours differing by at least this share of full scale in any channel start a new run.
constexpr double changeThreshold = 0.05;

} // namespace

std::vector<double> EditSession::rulerColourChanges(EditorRulerOrientation orientation, std::int64_t lower,
                                                    std::int64_t upper, std::int64_t orthogonal) const {
    if (!ImageSizeLimits::isRenderable(image_->width(), image_->height())) return {};
    // Shares the bitmap when it already has the working format.
    const QImage bitmap = image_->format() == QImage::Format_RGBA8888_Premultiplied
                              ? *image_
                              : image_->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull()) return {};
    const bool horizontal = orientation == EditorRulerOrientation::horizontal;
    const int height = bitmap.height();
    auto pixel = [&](std::int64_t p) -> const uchar* {
        const std::int64_t x = horizontal ? p : orthogonal;
        const std::int64_t y = horizontal ? orthogonal : p;
        return bitmap.constScanLine(int(height - 1 - y)) + x * 4;
    };
    std::vector<double> changes;
    for (std::int64_t p = lower + 1; p <= upper; ++p) {
        const uchar* a = pixel(p);
        const uchar* b = pixel(p - 1);
        int largest = 0;
        for (int channel = 0; channel < 4; ++channel) largest = std::max(largest, std::abs(int(a[channel]) - int(b[channel])));
        if (double(largest) / 255.0 >= changeThreshold) changes.push_back(double(p));
    }
    return changes;
}

std::pair<Point, Point> EditSession::rulerEndpoints(EditorRulerOrientation orientation, Point point) const {
    const bool horizontal = orientation == EditorRulerOrientation::horizontal;
    const std::int64_t length = horizontal ? image_->width() : image_->height();
    const std::int64_t across = horizontal ? image_->height() : image_->width();
    const double a = horizontal ? point.x : point.y;
    const double o = horizontal ? point.y : point.x;
    // A pointer position that is not a finite number has no pixel to sample.
    if (length <= 1 || !std::isfinite(a) || !std::isfinite(o)) return {point, point};

    const auto along = std::int64_t(std::clamp(std::floor(a), 0.0, double(length - 1)));
    const auto line = std::int64_t(std::clamp(std::round(o), 0.0, double(across - 1)));
    const std::vector<double> changes = rulerColourChanges(orientation, 0, length - 1, line);

    double lowerEnd = 0;
    double upperEnd = double(length);
    for (double change : changes) {
        if (change <= double(along)) lowerEnd = change;
        else {
            upperEnd = change;
            break;
        }
    }
    if (horizontal) return {{lowerEnd, o}, {upperEnd, o}};
    return {{o, lowerEnd}, {o, upperEnd}};
}

EditorAnnotation EditSession::makeRulerAnnotation(EditorRulerOrientation orientation, Point point,
                                                  const EditorColor& color, double lineWidth) const {
    const auto [start, end] = rulerEndpoints(orientation, point);
    return EditorAnnotation::makeRuler(orientation, start, end, std::nullopt, color, lineWidth);
}

} // namespace zentrope
