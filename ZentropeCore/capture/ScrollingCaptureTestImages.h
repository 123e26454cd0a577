#pragma once

// Synthetic pages for the scrolling capture's tests and benchmark: text-like lines of marks on a
// light background, different on every line, so that no two places of a page look alike.

#include "ImageRef.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zentrope::testing {

inline std::uint32_t scrambled(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0) {
    std::uint32_t h = a * 73856093u ^ b * 19349663u ^ c * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// A page `width` wide and `height` high: 18-row lines, 12 rows of marks and 6 blank rows each.
inline QImage scrollingDocument(int width, int height) {
    QImage page(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
        const int line = y / 18;
        const int inLine = y % 18;
        const int length = width / 4 + int(scrambled(std::uint32_t(line), 1) % std::uint32_t(std::max(1, width * 3 / 4)));
        for (int x = 0; x < width; ++x) {
            QRgb pixel = qRgb(236, 238, 240);
            if (inLine < 12 && x >= 4 && x < length && scrambled(std::uint32_t(line), std::uint32_t(x / 5), std::uint32_t(inLine)) % 3 != 0) {
                const int tone = 20 + int(scrambled(std::uint32_t(line), 7) % 90);
                pixel = qRgb(tone, tone + 10, tone + 30);
            }
            row[x] = pixel;
        }
    }
    return page;
}

// The rows [top, top + height) of a page, as a capture would give them.
inline ImageRef viewportFrame(const QImage& page, int top, int height) {
    return makeImageRef(page.copy(0, top, page.width(), height));
}

// A dark striped band (a toolbar, a cookie bar) whose look depends on `seed`.
inline QImage band(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = 30 + int(scrambled(std::uint32_t(seed), std::uint32_t(x / 3), std::uint32_t(y / 2)) % 5) * 40;
            image.setPixel(x, y, qRgb(level, level / 2, 200 - level / 2));
        }
    }
    return image;
}

// The frame with a band laid over its top and another over its bottom (either may be null).
inline ImageRef withBands(const ImageRef& frame, const QImage& top, const QImage& bottom) {
    QImage result = frame->copy();
    for (int y = 0; y < top.height(); ++y) {
        std::memcpy(result.scanLine(y), top.constScanLine(y), std::size_t(result.width()) * 4);
    }
    for (int y = 0; y < bottom.height(); ++y) {
        std::memcpy(result.scanLine(result.height() - bottom.height() + y), bottom.constScanLine(y),
                    std::size_t(result.width()) * 4);
    }
    return makeImageRef(result);
}

inline QImage withBands(const QImage& page, const QImage& top, const QImage& bottom) {
    return *withBands(makeImageRef(page), top, bottom);
}

// Pixels without any structure, as a video frame might be.
inline QImage noise(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t h = scrambled(std::uint32_t(seed), std::uint32_t(x), std::uint32_t(y));
            image.setPixel(x, y, qRgb(int(h & 255), int((h >> 8) & 255), int((h >> 16) & 255)));
        }
    }
    return image;
}

} // namespace zentrope::testing
