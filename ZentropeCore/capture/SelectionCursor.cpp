/*
 * Builds the pointer for window selection once and hands out the same cursor from then on. The
 * symbol is drawn in black and blurred into a shadow, then the shadow and a white copy of the
 * symbol are painted onto a second image that becomes the cursor. Both images are sized in device
 * pixels but carry the device pixel ratio, so painting is laid out in points while the blur counts
 * raw pixels.
 */
#include "SelectionCursor.h"

#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentrope::SelectionCursor {

namespace {

constexpr int kSide = 32;
constexpr double kSymbolPoints = 28;
constexpr double kShadowBlur = 2;
constexpr double kShadowAlpha = 0.95;

// A box blur of the alpha of a premultiplied black image, horizontally then vertically; small
// enough for a cursor that is built once.
void blurAlpha(QImage& image, int radius) {
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha[std::size_t(y) * w + x] = qAlpha(image.pixel(x, y));
    // Each pass reads one buffer and writes another, so a pixel already blurred in this pass never
    // feeds its neighbours' sums.
    auto pass = [&](int lines, int length, auto index) {
        std::vector<int> out(alpha.size());
        for (int line = 0; line < lines; ++line)
            for (int i = 0; i < length; ++i) {
                int sum = 0;
                for (int k = std::max(0, i - radius); k <= std::min(length - 1, i + radius); ++k) sum += alpha[index(line, k)];
                // The divisor stays the full window width even where the window is cut off at an
                // edge, so pixels beyond the image count as transparent. With radius 2, a lone
                // alpha of 255 becomes 51 in each of five pixels.
                out[index(line, i)] = sum / (2 * radius + 1);
            }
        alpha.swap(out);
    };
    pass(h, w, [w](int y, int x) { return std::size_t(y) * w + x; });
    pass(w, h, [w](int x, int y) { return std::size_t(y) * w + x; });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(0, 0, 0, alpha[std::size_t(y) * w + x]));
}

QCursor build() {
    const std::optional<SymbolImage> symbol =
        SymbolImage::named(QStringLiteral("camera.viewfinder"), L(QStringLiteral("Capture window")));
    // Without the drawing the pointer would vanish over the overlay; a crosshair still aims.
    if (!symbol) return QCursor(Qt::CrossCursor);
    const qreal ratio = std::max<qreal>(1, qGuiApp->devicePixelRatio());
    // Rounded up so that a fractional ratio still covers the whole square: 32 points at 1.5 give
    // 48 pixels.
    const int pixels = int(std::ceil(kSide * ratio));
    const QSizeF symbolSize = SymbolImage::size(kSymbolPoints);
    // The 28-point ink centred on the image, inside the rectangle (1, 1, 30, 30).
    const QRectF target(QPointF(kSide / 2.0 - symbolSize.width() / 2, kSide / 2.0 - symbolSize.height() / 2), symbolSize);

    QImage shadow(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(ratio);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setOpacity(kShadowAlpha);
        painter.drawPixmap(target, symbol->pixmap(kSymbolPoints, Qt::black, ratio), QRectF());
    }
    // The blur radius is in device pixels, hence the scaling: 2 points at a ratio of 1.5 are 3
    // pixels. The painter above has to be finished before the pixels are read.
    blurAlpha(shadow, int(std::lround(kShadowBlur * ratio)));

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), shadow);
        painter.drawPixmap(target, symbol->pixmap(kSymbolPoints, Qt::white, ratio), QRectF());
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return QCursor(pixmap, kSide / 2, kSide / 2);
}

} // namespace

const QCursor& camera() {
    // The first call needs a running QGuiApplication, because build() asks it for the pixel ratio;
    // that ratio then stays with the cursor.
    static const QCursor cursor = build();
    return cursor;
}

} // namespace zentrope::SelectionCursor
