#include "RedactionRenderer.h"

#include "ImageSizeLimits.h"
#include "RasterEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zentrope::RedactionRenderer {

namespace {

// A seed made from the covered pixels, so that the noise cannot be predicted without them and
// a redraw of the same document gives the same pixels (FNV-1a over the rows).
std::uint64_t contentSeed(const QImage& pixels) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* row = pixels.constScanLine(y);
        for (qsizetype i = 0; i < qsizetype(pixels.width()) * 4; ++i) hash = (hash ^ row[i]) * 0x100000001b3ull;
    }
    return hash;
}

// How far the covered pixels are from plain, 0 to 1: the spread of their grey levels.
double contrast(const QImage& pixels) {
    int lowest = 255, highest = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* row = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint8_t* p = row + std::size_t(x) * 4;
            const int grey = (p[0] * 77 + p[1] * 150 + p[2] * 29 + (255 - p[3]) * 256) >> 8;
            lowest = std::min(lowest, grey);
            highest = std::max(highest, grey);
        }
    }
    return highest > lowest ? std::min(1.0, (highest - lowest) / 64.0) : 0.0;
}

// Shifts every cell of the pixelated target by one seeded grey offset (the cells are the runs
// of equal pixels the pixelation wrote), so that the noise keeps the cells' look.
void addCellNoise(QImage& bitmap, const QRect& target, double cell, QPointF centre, std::uint64_t seed, int levels) {
    if (levels <= 0) return;
    const auto cellIndex = [cell](int pixel, double anchor) { return std::int64_t(std::floor((pixel + 0.5 - anchor) / cell)); };
    for (int y = target.top(); y <= target.bottom(); ++y) {
        std::uint8_t* row = bitmap.scanLine(y);
        const std::int64_t cy = cellIndex(y, centre.y());
        for (int x = target.left(); x <= target.right(); ++x) {
            std::uint64_t h = seed ^ (std::uint64_t(cellIndex(x, centre.x())) * 0x9e3779b97f4a7c15ull) ^
                              (std::uint64_t(cy) * 0xc2b2ae3d27d4eb4full);
            h ^= h >> 31;
            h *= 0xbf58476d1ce4e5b9ull;
            h ^= h >> 29;
            const int offset = int(h % std::uint64_t(2 * levels + 1)) - levels;
            std::uint8_t* p = row + std::size_t(x) * 4;
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::clamp(p[c] + offset, 0, 255));
        }
    }
}

} // namespace

bool redact(QImage& bitmap, std::span<const Rect> rects, RedactionStyle style) {
    if (bitmap.format() != RasterEffects::bitmapFormat) return false;
    const auto kept = RasterEffects::clippedPixelRects(rects, bitmap.width(), bitmap.height());
    if (!kept) return false;
    const int height = bitmap.height();
    if (style == RedactionStyle::opaque) {
        for (const Rect& r : *kept) RasterEffects::fillPixels(bitmap, RasterEffects::pixelRect(r, height), {0, 0, 0, 255});
        return true;
    }
    // Every rectangle is pixelated from the unredacted pixels, so each is read before any is
    // written; the copies are as large as the rectangles, not the image. Only a rectangle's own
    // pixels are blurred (its edges repeat), so nothing outside it shows through.
    struct Source {
        QImage blurred;
        double cell;
        int noiseLevels;
        std::uint64_t seed;
    };
    std::vector<Source> sources;
    sources.reserve(kept->size());
    for (const Rect& r : *kept) {
        const QImage original = bitmap.copy(RasterEffects::pixelRect(r, height));
        const double cell = std::max(minimumPixelCell, pixelCellShare * std::min(r.width(), r.height()));
        QImage blurred = RasterEffects::gaussianBlurred(original, original.rect(), pixelBlurCells * cell);
        if (blurred.isNull()) return false;
        sources.push_back({std::move(blurred), cell, int(std::lround(pixelNoiseLevels * contrast(original))),
                           contentSeed(original)});
    }
    for (std::size_t i = 0; i < kept->size(); ++i) {
        const Rect& r = (*kept)[i];
        const Source& source = sources[i];
        // The cell grid is laid out from the rectangle's centre, so the cells sit symmetrically in
        // it whatever its size.
        const QRect target = RasterEffects::pixelRect(r, height);
        const QPointF centre(r.midX(), height - r.midY());
        RasterEffects::pixellateOverWhite(source.blurred, bitmap, target, source.cell, centre);
        addCellNoise(bitmap, target, source.cell, centre, source.seed, source.noiseLevels);
    }
    return true;
}

ImageRef render(const ImageRef& image, std::span<const Rect> rects, RedactionStyle style) {
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return nullptr;
    const auto kept = RasterEffects::clippedPixelRects(rects, image->width(), image->height());
    if (!kept) return nullptr;
    if (kept->empty()) return image;

    QImage bitmap = RasterEffects::asBitmap(*image);
    if (bitmap.isNull() || bitmap.bits() == nullptr) return nullptr; // bits() makes the copy
    if (!redact(bitmap, *kept, style)) return nullptr;
    return makeImageRef(std::move(bitmap));
}

} // namespace zentrope::RedactionRenderer
