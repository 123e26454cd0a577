#pragma once

// Generated images and pixel probes for the rendering tests. Probes take image coordinates with
// the origin at the bottom left, as the renderers do, and answer premultiplied bytes.

#include "ImageRef.h"
#include "RasterEffects.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <functional>

namespace zentrope::testing {

using Bytes = std::array<int, 4>; // R, G, B, A, premultiplied

inline Bytes pixelAt(const QImage& image, int x, int y) {
    const QImage bitmap = RasterEffects::asBitmap(image);
    const uchar* p = bitmap.constScanLine(bitmap.height() - 1 - y) + std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline Bytes pixelAt(const ImageRef& image, int x, int y) { return pixelAt(*image, x, y); }

inline QImage solidBitmap(int width, int height, const QColor& color) {
    QImage image(width, height, RasterEffects::bitmapFormat);
    image.fill(color);
    return image;
}

// An image whose pixel (x, y), bottom-left origin, is colour(x, y).
inline QImage generatedBitmap(int width, int height, const std::function<QColor(int x, int y)>& colour) {
    QImage image(width, height, RasterEffects::bitmapFormat);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, height - 1 - y, colour(x, y));
    return image;
}

// Paints onto a copy in image space (origin at the bottom left).
inline QImage paintedBitmap(QImage image, const std::function<void(QPainter&)>& paint) {
    QPainter painter(&image);
    RasterEffects::useImageSpace(painter, image.height());
    paint(painter);
    painter.end();
    return image;
}

inline bool near(const Bytes& a, const Bytes& b, int tolerance) {
    for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

} // namespace zentrope::testing
