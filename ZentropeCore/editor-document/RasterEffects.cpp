/*
 * Does pixel-level work on premultiplied RGBA bitmaps and maps between the editor's image space,
 * with y growing upwards, and rows stored top first. Nothing is kept between calls: state lives in
 * the bitmaps and painters passed in. The blur is layered: boxRadii turns a sigma into three box
 * sizes, gaussianBlurred runs them over a scratch copy along rows and then columns, and
 * gaussianBlur writes the result back. drawWithShadow builds on that, painting into a layer from
 * makeBitmap, tinting its alpha, blurring it and compositing both. The blur, pixellation and fill
 * address four bytes per pixel directly, so they do nothing for a bitmap in another format.
 */
#include "RasterEffects.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace zentrope::RasterEffects {

namespace {

// Radii of the three box passes whose repetition approximates a Gaussian of the sigma.
std::array<int, 3> boxRadii(double sigma) {
    // Widths must be odd so that each box has a centre pixel. For sigma 5, variance12 is 300 and
    // sqrt(101) floors to 10, which drops to 9, with 11 as the upper width. The ideal count of 1.5
    // rounds to 2, so the radii are 4, 4 and 5. Sigma 0 gives width 1 three times, that is, radii
    // of 0.
    constexpr int passes = 3;
    const double variance12 = 12.0 * sigma * sigma;
    int lower = int(std::floor(std::sqrt(variance12 / passes + 1)));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double idealLowerCount =
        (variance12 - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const long lowerCount = std::lround(idealLowerCount);
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// Divides a window sum by the window size with rounding, through a fixed-point reciprocal.
struct Divider {
    std::uint64_t reciprocal;
    // The reciprocal is 2^32 / size rounded up, so each division becomes a multiplication and a
    // shift. Adding 2^31 before the shift rounds to nearest: a sum of 5 over size 3 gives 2.
    explicit Divider(int size) : reciprocal(((std::uint64_t(1) << 32) + std::uint64_t(size) - 1) / std::uint64_t(size)) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return std::uint8_t((std::uint64_t(sum) * reciprocal + (std::uint64_t(1) << 31)) >> 32);
    }
};

// One horizontal box pass over every row of a width × height RGBA buffer; reads past a row's
// ends repeat its end pixels.
void boxRows(const std::uint8_t* in, std::uint8_t* out, int width, int height, int radius) {
    const Divider divide(2 * radius + 1);
    const auto at = [width](int x) { return std::clamp(x, 0, width - 1) * 4; };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = in + std::size_t(y) * width * 4;
        std::uint8_t* target = out + std::size_t(y) * width * 4;
        std::uint32_t sum[4] = {};
        // The first window is centred on column 0 and already repeats the edge pixel: with radius
        // 1 it adds pixels 0, 0 and 1.
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += row[at(i) + c];
        for (int x = 0; x < width; ++x) {
            // The window slides by one pixel per step, so the cost per pixel does not depend on
            // the radius. The pixel leaving is read from the input again, which is why the input
            // and output must be separate buffers.
            const int add = at(x + radius + 1), remove = at(x - radius);
            for (int c = 0; c < 4; ++c) {
                target[x * 4 + c] = divide(sum[c]);
                sum[c] += row[add + c];
                sum[c] -= row[remove + c];
            }
        }
    }
}

// One vertical box pass over the columns [firstColumn, lastColumn) of the buffer, keeping a
// running sum per column so that memory is read row by row.
void boxColumns(const std::uint8_t* in, std::uint8_t* out, int width, int height, int firstColumn, int lastColumn,
                int radius) {
    const Divider divide(2 * radius + 1);
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t begin = std::size_t(firstColumn) * 4, end = std::size_t(lastColumn) * 4;
    const auto row = [&](int y) { return in + std::size_t(std::clamp(y, 0, height - 1)) * rowBytes; };
    // Only the requested columns get a sum, and only they are written; the other columns of the
    // output keep whatever they held before.
    std::vector<std::uint32_t> sum(end - begin, 0);
    for (int i = -radius; i <= radius; ++i) {
        const std::uint8_t* r = row(i);
        for (std::size_t b = begin; b < end; ++b) sum[b - begin] += r[b];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* target = out + std::size_t(y) * rowBytes;
        const std::uint8_t* add = row(y + radius + 1);
        const std::uint8_t* remove = row(y - radius);
        for (std::size_t b = begin; b < end; ++b) {
            std::uint32_t& s = sum[b - begin];
            target[b] = divide(s);
            s += add[b];
            s -= remove[b];
        }
    }
}

} // namespace

QImage makeBitmap(QSize size) {
    QImage bitmap(size, bitmapFormat);
    if (bitmap.isNull()) return {};
    // QImage leaves new pixels uninitialised, so they must be cleared before anything is blended
    // onto them.
    bitmap.fill(0u);
    return bitmap;
}

QImage asBitmap(const QImage& image) {
    return image.format() == bitmapFormat ? image : image.convertToFormat(bitmapFormat);
}

QRect pixelRect(const Rect& integralRect, int imageHeight) {
    const Rect r = integralRect.standardized();
    const int width = int(r.width()), height = int(r.height());
    // The top edge lies at minY + height measured from the bottom, so it is subtracted from the
    // image height: in an image 20 high, a rectangle at y 0 with height 3 starts at row 17. The
    // casts truncate, hence the need for whole-pixel input.
    return QRect(int(r.minX()), imageHeight - int(r.minY()) - height, width, height);
}

std::optional<std::vector<Rect>> clippedPixelRects(std::span<const Rect> rects, int imageWidth, int imageHeight) {
    const Rect bounds(0, 0, imageWidth, imageHeight);
    std::vector<Rect> kept;
    for (const Rect& rect : rects) {
        // Tested before any arithmetic on the rectangle. One bad entry discards the whole list,
        // including rectangles already kept.
        if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.size.width) ||
            !std::isfinite(rect.size.height))
            return std::nullopt;
        const Rect clipped = rect.standardized().intersected(bounds).integral();
        if (!clipped.isEmpty()) kept.push_back(clipped);
    }
    return kept;
}

void useImageSpace(QPainter& painter, int deviceHeight) {
    // The translation must come first, so that y maps to deviceHeight - y; in the opposite order
    // the flip would also apply to the offset and move everything off the device.
    painter.translate(0, deviceHeight);
    painter.scale(1, -1);
}

void drawImage(QPainter& painter, const Rect& rect, const QImage& image) {
    if (image.isNull()) return;
    const Rect r = rect.standardized();
    painter.save();
    // Moving to the top edge and flipping again cancels the flip of image space, so row 0 of the
    // image lands at maxY and later rows run downwards.
    painter.translate(r.minX(), r.maxY());
    painter.scale(1, -1);
    const QTransform placement = QTransform::fromScale(r.width() / image.width(), r.height() / image.height()) *
                                 painter.combinedTransform();
    // Rect(2, 1, 4, 4) with a 4 × 4 image on a device 10 high comes down to a pure translation to
    // (2, 5), so the pixels can be copied without resampling. Any scaling, flip or fractional
    // offset takes the other branch.
    const bool wholePixels = placement.type() <= QTransform::TxTranslate &&
                             placement.dx() == std::round(placement.dx()) && placement.dy() == std::round(placement.dy());
    if (wholePixels) {
        // The placement already includes the painter's whole transform, so that must be dropped
        // here or it would apply twice; the restore below brings it back.
        painter.resetTransform();
        painter.drawImage(QPoint(int(placement.dx()), int(placement.dy())), image);
    } else {
        painter.drawImage(QRectF(0, 0, r.width(), r.height()), image);
    }
    painter.restore();
}

void setBlendMode(QPainter& painter, BlendMode mode) {
    switch (mode) {
    case BlendMode::normal: painter.setCompositionMode(QPainter::CompositionMode_SourceOver); return;
    case BlendMode::copy: painter.setCompositionMode(QPainter::CompositionMode_Source); return;
    case BlendMode::multiply: painter.setCompositionMode(QPainter::CompositionMode_Multiply); return;
    case BlendMode::screen: painter.setCompositionMode(QPainter::CompositionMode_Screen); return;
    }
}

int blurReach(double sigma) {
    const std::array<int, 3> radii = boxRadii(std::isfinite(sigma) && sigma > 0 ? sigma : 0);
    // Each pass reads its own radius further out, so the reaches add up: sigma 5 gives 4 + 4 + 5 =
    // 13. This must use the same radii as gaussianBlurred, which sizes its margin from it.
    return radii[0] + radii[1] + radii[2];
}

QImage gaussianBlurred(const QImage& image, const QRect& target, double sigma) {
    const QRect area = target & image.rect();
    if (area.isEmpty() || image.format() != bitmapFormat) return {};
    const std::array<int, 3> radii = boxRadii(std::isfinite(sigma) && sigma > 0 ? sigma : 0);
    const int reach = blurReach(sigma);
    // Small positive sigmas end here too: 0.5 still rounds to three radii of 0.
    if (reach == 0) return image.copy(area);

    // Only the target and what its pixels can reach take part; at the image's own edges the
    // passes repeat the edge pixels.
    const QRect region = area.adjusted(-reach, -reach, reach, reach) & image.rect();
    const int width = region.width(), height = region.height();
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> a(rowBytes * height), b(rowBytes * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(a.data() + y * rowBytes, image.constScanLine(region.top() + y) + std::size_t(region.left()) * 4,
                    rowBytes);

    for (int radius : radii) {
        // A radius of 0 would only copy. Single passes can be 0 while others are not: sigma 1
        // gives 0, 0 and 1. The swap keeps the latest result in a.
        if (radius == 0) continue;
        boxRows(a.data(), b.data(), width, height, radius);
        std::swap(a, b);
    }
    // The row passes had to cover the margin rows because the column passes read them. Columns
    // never mix from here on, so those of the target are enough.
    const int firstColumn = area.left() - region.left(), lastColumn = firstColumn + area.width();
    for (int radius : radii) {
        if (radius == 0) continue;
        boxColumns(a.data(), b.data(), width, height, firstColumn, lastColumn, radius);
        std::swap(a, b);
    }

    QImage result(area.size(), bitmapFormat);
    if (result.isNull()) return {};
    const int firstRow = area.top() - region.top();
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(result.scanLine(y), a.data() + std::size_t(firstRow + y) * rowBytes + std::size_t(firstColumn) * 4,
                    std::size_t(area.width()) * 4);
    return result;
}

void gaussianBlur(QImage& image, const QRect& target, double sigma) {
    // The result is a separate image, so no source pixel is overwritten while still needed. A null
    // result, from an empty target, another format or lack of memory, leaves the image as it was.
    const QImage blurred = gaussianBlurred(image, target, sigma);
    if (blurred.isNull()) return;
    const QRect area = target & image.rect();
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(image.scanLine(area.top() + y) + std::size_t(area.left()) * 4, blurred.constScanLine(y),
                    std::size_t(area.width()) * 4);
}

void pixellateOverWhite(const QImage& original, QImage& image, const QRect& target, double cellSize,
                        QPointF centre) {
    // The third rectangle limits the area to what the original covers, so the sample indices below
    // stay inside it.
    const QRect area = target & image.rect() & QRect(target.topLeft(), original.size());
    if (area.isEmpty() || original.format() != bitmapFormat || image.format() != bitmapFormat) return;
    const double cell = std::isfinite(cellSize) && cellSize >= 1 ? cellSize : 1;

    // The pixel each column and row samples, relative to the original: the one under its cell's
    // centre, kept inside the target.
    const auto samples = [cell](int first, int count, double anchor, int originalFirst) {
        std::vector<int> result(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Cells are numbered from the anchor and may be negative. With cell 20 and anchor 50,
            // column 30 gives floor(-19.5 / 20) = -1, whose middle is 50 - 0.5 × 20 = 40.
            const double index = std::floor((first + i + 0.5 - anchor) / cell);
            const double middle = anchor + (index + 0.5) * cell;
            // Column 99 of a target 100 wide falls in cell 2, whose middle is 100, and is clamped
            // to 99.
            result[std::size_t(i)] = std::clamp(int(std::floor(middle)), first, first + count - 1) - originalFirst;
        }
        return result;
    };
    const std::vector<int> columns = samples(area.left(), area.width(), centre.x(), target.left());
    const std::vector<int> rows = samples(area.top(), area.height(), centre.y(), target.top());

    for (int y = 0; y < area.height(); ++y) {
        const std::uint8_t* from = original.constScanLine(rows[std::size_t(y)]);
        std::uint8_t* to = image.scanLine(area.top() + y) + std::size_t(area.left()) * 4;
        for (int x = 0; x < area.width(); ++x) {
            const std::uint8_t* p = from + std::size_t(columns[std::size_t(x)]) * 4;
            // Premultiplied colour is at most alpha, so adding 255 - alpha cannot overflow a byte:
            // black at alpha 128 becomes 127.
            const std::uint8_t white = std::uint8_t(255 - p[3]);
            to[x * 4 + 0] = std::uint8_t(p[0] + white);
            to[x * 4 + 1] = std::uint8_t(p[1] + white);
            to[x * 4 + 2] = std::uint8_t(p[2] + white);
            to[x * 4 + 3] = 255;
        }
    }
}

void fillPixels(QImage& image, const QRect& target, Pixel pixel) {
    const QRect area = target & image.rect();
    if (area.isEmpty() || image.format() != bitmapFormat) return;
    const std::uint8_t bytes[4] = {pixel.red, pixel.green, pixel.blue, pixel.alpha};
    std::uint32_t value;
    // Copying the bytes keeps red first in memory whatever the machine's byte order.
    std::memcpy(&value, bytes, 4);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + area.left();
        std::fill(row, row + area.width(), value);
    }
}

void drawWithShadow(QPainter& painter, const Shadow& shadow, const QRectF& bounds,
                    const std::function<void(QPainter&)>& draw) {
    const double sigma = std::isfinite(shadow.blur) ? std::max(0.0, shadow.blur / 2) : 0.0;
    const QTransform toDevice = painter.combinedTransform();
    // The transparent rim gives the blur room to fade out: sigma 5 gives 18 pixels against a reach
    // of 13.
    const int margin = int(std::ceil(3 * sigma)) + 3;
    const QPointF offset(shadow.offset.x(), -shadow.offset.y()); // device rows grow downwards
    QRect layerRect = toDevice.mapRect(bounds).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (const QPaintDevice* device = painter.device()) {
        const int reachX = margin + int(std::ceil(std::abs(offset.x())));
        const int reachY = margin + int(std::ceil(std::abs(offset.y())));
        // Parts far off the device are dropped to bound the layer's size. What is kept extends by
        // the margin plus the offset, since a drawing just outside can still cast its shadow
        // inside.
        layerRect &= QRect(0, 0, device->width(), device->height()).adjusted(-reachX, -reachY, reachX, reachY);
    }
    if (layerRect.isEmpty()) return;

    QImage layer = makeBitmap(layerRect.size());
    if (layer.isNull()) {
        draw(painter); // no memory for the shadow: the drawing itself still appears
        return;
    }
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        // The shift is applied after the device transform, so draw uses its usual coordinates
        // while the layer holds only layerRect. Only the render hints and transform are carried
        // over; draw must set its own pen, brush and font.
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-layerRect.x(), -layerRect.y()));
        draw(layerPainter);
    }

    QImage shade = makeBitmap(layerRect.size());
    if (!shade.isNull() && shadow.color.alpha() > 0) {
        const float r = shadow.color.redF(), g = shadow.color.greenF(), b = shadow.color.blueF();
        const float alpha = shadow.color.alphaF();
        for (int y = 0; y < layer.height(); ++y) {
            const std::uint8_t* from = layer.constScanLine(y);
            std::uint8_t* to = shade.scanLine(y);
            for (int x = 0; x < layer.width(); ++x) {
                // Only the drawing's coverage matters, not its colours. Scaling the colour by this
                // alpha keeps the shade premultiplied: full coverage with a white shadow of alpha
                // 128 gives 128 in all four bytes.
                const float a = from[x * 4 + 3] * alpha;
                to[x * 4 + 0] = std::uint8_t(std::lround(a * r));
                to[x * 4 + 1] = std::uint8_t(std::lround(a * g));
                to[x * 4 + 2] = std::uint8_t(std::lround(a * b));
                to[x * 4 + 3] = std::uint8_t(std::lround(a));
            }
        }
        gaussianBlur(shade, shade.rect(), sigma);
    }

    painter.save();
    painter.resetTransform();
    // layerRect is in device pixels, hence the reset transform. The shade goes first so that the
    // drawing covers it; if its bitmap could not be made, the drawing appears without a shadow.
    if (!shade.isNull()) painter.drawImage(QPointF(layerRect.topLeft()) + offset, shade);
    painter.drawImage(layerRect.topLeft(), layer);
    painter.restore();
}

} // namespace zentrope::RasterEffects
