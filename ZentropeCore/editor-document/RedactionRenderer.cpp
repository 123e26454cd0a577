#include "RedactionRenderer.h"

#include "ImageSizeLimits.h"
#include "RasterEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentrope::RedactionRenderer {

bool redact(QImage& bitmap, std::span<const Rect> rects, RedactionStyle style) {
    if (bitmap.format() != RasterEffects::bitmapFormat) return false;
    const auto kept = RasterEffects::clippedPixelRects(rects, bitmap.width(), bitmap.height());
    if (!kept) return false;
    const int height = bitmap.height();
    if (style == RedactionStyle::opaque) {
        for (const Rect& r : *kept) RasterEffects::fillPixels(bitmap, RasterEffects::pixelRect(r, height), {0, 0, 0, 255});
        return true;
    }
    // Every rectangle is pixelated from the unredacted pixels, so each takes its own copy before
    // any is written; the copies are as large as the rectangles, not the image.
    std::vector<QImage> originals;
    originals.reserve(kept->size());
    for (const Rect& r : *kept) originals.push_back(bitmap.copy(RasterEffects::pixelRect(r, height)));
    for (std::size_t i = 0; i < kept->size(); ++i) {
        const Rect& r = (*kept)[i];
        // The cell grid is laid out from the rectangle's centre, so the cells sit symmetrically in
        // it whatever its size.
        const double cell = std::max(minimumPixelCell, pixelCellShare * std::min(r.width(), r.height()));
        RasterEffects::pixellateOverWhite(originals[i], bitmap, RasterEffects::pixelRect(r, height), cell,
                                          QPointF(r.midX(), height - r.midY()));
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
    redact(bitmap, *kept, style);
    return makeImageRef(std::move(bitmap));
}

} // namespace zentrope::RedactionRenderer
