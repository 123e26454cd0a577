#include "RedactionRenderer.h"

#include "ImageSizeLimits.h"
#include "RasterEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentrope::RedactionRenderer {

ImageRef render(const ImageRef& image, std::span<const Rect> rects, RedactionStyle style) {
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return nullptr;
    const int height = image->height();
    const auto kept = RasterEffects::clippedPixelRects(rects, image->width(), image->height());
    if (!kept) return nullptr;
    if (kept->empty()) return image;

    // The source stays as it was (sharing the input's pixels when the format already matches);
    // the bitmap becomes its own copy on the first write.
    const QImage source = RasterEffects::asBitmap(*image);
    QImage bitmap = source;
    if (source.isNull() || bitmap.bits() == nullptr) return nullptr;

    for (const Rect& r : *kept) {
        const QRect target = RasterEffects::pixelRect(r, height);
        if (style == RedactionStyle::opaque) {
            RasterEffects::fillPixels(bitmap, target, {0, 0, 0, 255});
        } else {
            // The cell grid is laid out from the rectangle's centre, so the cells sit
            // symmetrically in it whatever its size.
            const double cell = std::max(minimumPixelCell, pixelCellShare * std::min(r.width(), r.height()));
            RasterEffects::pixellateOverWhite(source, bitmap, target, cell, QPointF(r.midX(), height - r.midY()));
        }
    }
    return makeImageRef(std::move(bitmap));
}

} // namespace zentrope::RedactionRenderer
