/*
 * Places an image on a larger canvas with a background, an optional window or phone shell, and a
 * card with a shadow, and supplies the titles of those choices. All sizes are settled before
 * anything is painted: the margin comes from the image, the shell adds its own extra, and the
 * canvas then grows to the wanted aspect. Painting runs back to front, from background through
 * shell and bars to card and image, since each step covers the one before. Coordinates are in
 * image space with y growing upwards, so the top of a shell is its maxY.
 */
#include "ShareReadyFrameConfiguration.h"

#include "RasterEffects.h"
#include "ZentropeLocalisation.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrope {

namespace ShareReadyFrame {

// Without a default label a compiler can warn when a new preset has no title; a value that matches
// no case gives a null string.
QString title(ShareReadyFramePreset preset) {
    switch (preset) {
    case ShareReadyFramePreset::none: return L(QStringLiteral("None"));
    case ShareReadyFramePreset::paper: return L(QStringLiteral("Paper"));
    case ShareReadyFramePreset::slate: return L(QStringLiteral("Slate"));
    case ShareReadyFramePreset::sky: return L(QStringLiteral("Sky"));
    case ShareReadyFramePreset::ink: return L(QStringLiteral("Ink"));
    case ShareReadyFramePreset::transparent: return L(QStringLiteral("Transparent"));
    case ShareReadyFramePreset::custom: return L(QStringLiteral("Custom colour"));
    case ShareReadyFramePreset::gradient: return L(QStringLiteral("Gradient"));
    }
    return {};
}

QString title(ShareReadyFrameAspect aspect) {
    switch (aspect) {
    case ShareReadyFrameAspect::automatic: return L(QStringLiteral("Automatic"));
    case ShareReadyFrameAspect::square: return L(QStringLiteral("Square"));
    case ShareReadyFrameAspect::wide: return L(QStringLiteral("Wide 16:9"));
    case ShareReadyFrameAspect::portrait: return L(QStringLiteral("Portrait 4:5"));
    case ShareReadyFrameAspect::story: return L(QStringLiteral("Story 9:16"));
    }
    return {};
}

QString title(ShareReadyFrameMockup mockup) {
    switch (mockup) {
    case ShareReadyFrameMockup::none: return L(QStringLiteral("None"));
    case ShareReadyFrameMockup::macWindow: return L(QStringLiteral("Mac window"));
    case ShareReadyFrameMockup::browser: return L(QStringLiteral("Browser window"));
    case ShareReadyFrameMockup::phone: return L(QStringLiteral("Phone"));
    }
    return {};
}

} // namespace ShareReadyFrame

namespace {

QColor rgb255(int red, int green, int blue) { return QColor(red, green, blue); }

// The margin as a share of the image's longer side; preset none only frames under a mockup.
double marginShare(ShareReadyFramePreset preset) {
    // The share is of the image alone, before a shell is added: a 1000 × 600 image under slate
    // gets 0.10 × 1000 = 100 pixels on each side.
    switch (preset) {
    case ShareReadyFramePreset::none:
    case ShareReadyFramePreset::paper:
    case ShareReadyFramePreset::transparent: return 0.08;
    case ShareReadyFramePreset::slate:
    case ShareReadyFramePreset::ink:
    case ShareReadyFramePreset::custom: return 0.10;
    case ShareReadyFramePreset::sky:
    case ShareReadyFramePreset::gradient: return 0.12;
    }
    return 0.08;
}

// The flat background of the colour presets, which is also their card colour.
std::optional<QColor> presetColour(ShareReadyFramePreset preset) {
    // An empty result steers two callers: drawBackground goes on to its custom and gradient
    // branches, and cardColour falls back to white.
    switch (preset) {
    case ShareReadyFramePreset::paper: return rgb255(237, 241, 245);
    case ShareReadyFramePreset::slate: return rgb255(51, 70, 93);
    case ShareReadyFramePreset::sky: return rgb255(188, 223, 245);
    case ShareReadyFramePreset::ink: return rgb255(17, 19, 24);
    default: return std::nullopt;
    }
}

// The card under the image takes the preset's colour, white where the background is not flat.
QColor cardColour(ShareReadyFramePreset preset) { return presetColour(preset).value_or(Qt::white); }

// The shell a mockup draws around the image, in whole pixels.
struct MockupLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Both rectangles are relative to the shell's bottom-left corner; drawing code moves them by
    // the shell's place on the canvas.
    Rect imageRect;
    Rect shellRect;
    double chromeHeight = 0;
    double shellCornerRadius = 14;
    ShareReadyFrameMockup mockup = ShareReadyFrameMockup::none;
};

// The extra width is twice the inset, and the extra height is the inset below the image plus the
// bar above it. An 800 × 600 image in macWindow gives a shell of 836 × 660 with the image at (18,
// 18); its top lies at 618, which leaves 42 for the bar. Keep these sums in step when changing a
// number.
MockupLayout mockupLayout(ShareReadyFrameMockup mockup, std::int64_t w, std::int64_t h) {
    struct Extra {
        std::int64_t width, height;
        double inset, chrome, radius;
    };
    Extra extra{0, 0, 0, 0, 14};
    switch (mockup) {
    // With no extras the shell is exactly the image, so render can centre the layout the same way
    // with or without a mockup.
    case ShareReadyFrameMockup::none: break;
    case ShareReadyFrameMockup::macWindow: extra = {36, 60, 18, 42, 14}; break;
    case ShareReadyFrameMockup::browser: extra = {32, 64, 16, 48, 14}; break;
    case ShareReadyFrameMockup::phone: extra = {44, 66, 22, 44, 26}; break;
    }
    MockupLayout layout;
    layout.width = w + extra.width;
    layout.height = h + extra.height;
    layout.imageRect = Rect(extra.inset, extra.inset, double(w), double(h));
    layout.shellRect = Rect(0, 0, double(layout.width), double(layout.height));
    layout.chromeHeight = extra.chrome;
    layout.shellCornerRadius = extra.radius;
    layout.mockup = mockup;
    return layout;
}

// ⌈a / b⌉ for positive whole numbers.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// Grows the given size, never shrinks it, to the smallest whole multiple of the ratio that holds
// both sides. For 1000 × 700 at 16:9, k is the larger of 63 and 78, so the canvas is 1248 × 702.
std::optional<QSize> canvasSize(ShareReadyFrameAspect aspect, std::int64_t width, std::int64_t height) {
    std::int64_t w = width, h = height;
    const auto ratio = [&](std::int64_t rw, std::int64_t rh) {
        const std::int64_t k = std::max(ceilDiv(width, rw), ceilDiv(height, rh));
        w = rw * k;
        h = rh * k;
    };
    switch (aspect) {
    case ShareReadyFrameAspect::automatic: break;
    case ShareReadyFrameAspect::square: w = h = std::max(width, height); break;
    case ShareReadyFrameAspect::wide: ratio(16, 9); break;
    case ShareReadyFrameAspect::portrait: ratio(4, 5); break;
    case ShareReadyFrameAspect::story: ratio(9, 16); break;
    }
    // The limits are tested on the 64-bit values, before they are narrowed to int.
    if (!ImageSizeLimits::isRenderable(w, h)) return std::nullopt;
    return QSize(int(w), int(h));
}

QPainterPath roundedRect(const Rect& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()), radius, radius);
    return path;
}

void fillWithShadow(QPainter& painter, const QPainterPath& path, const QColor& colour,
                    const RasterEffects::Shadow& shadow) {
    RasterEffects::drawWithShadow(painter, shadow, path.boundingRect(), [&](QPainter& p) {
        p.fillPath(path, colour);
    });
}

// The card (unless transparent) and the image clipped to its rounded rectangle.
void drawCardAndImage(QPainter& painter, const Rect& imageRect, double cornerLimit, const QImage& image,
                      ShareReadyFramePreset preset) {
    // Half the shorter side caps the radius, so a 10 × 40 image with a limit of 14 gets corners of
    // 5.
    const double radius = std::max(0.0, std::min(cornerLimit, std::min(imageRect.width(), imageRect.height()) / 2));
    const QPainterPath path = roundedRect(imageRect, radius);
    // Without a card, see-through parts of the image show the background, or the shell when there
    // is a mockup.
    if (preset != ShareReadyFramePreset::transparent)
        fillWithShadow(painter, path, cardColour(preset), {QPointF(0, -3), 8, QColor(0, 0, 0, qRound(0.18 * 255))});
    painter.save();
    // Intersecting, not replacing, keeps the shell's clip in force when drawMockup is the caller.
    painter.setClipPath(path, Qt::IntersectClip);
    // The rectangle has the image's own size, so smoothing could only soften it, for instance
    // where centring lands on half a pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    RasterEffects::drawImage(painter, imageRect, image);
    painter.restore();
}

void fillCircle(QPainter& painter, QPointF centre, double diameter, const QColor& colour) {
    QPainterPath path;
    path.addEllipse(centre, diameter / 2, diameter / 2);
    painter.fillPath(path, colour);
}

// The point is the centre of the leftmost circle; the others follow at steps of 14, leaving gaps
// of 4.
void drawTrafficLights(QPainter& painter, double x, double y) {
    fillCircle(painter, {x, y}, 10, QColor::fromRgbF(1, 0.37f, 0.34f));
    fillCircle(painter, {x + 14, y}, 10, QColor::fromRgbF(1, 0.74f, 0.2f));
    fillCircle(painter, {x + 28, y}, 10, QColor::fromRgbF(0.2f, 0.78f, 0.35f));
}

// Takes the shell already moved to its place on the canvas. The bar heights 42 and 48 repeat those
// in mockupLayout and must change with them, or the bar no longer meets the image's top edge. The
// bars have square corners and rely on the caller's clip to round them.
void drawChrome(QPainter& painter, ShareReadyFrameMockup mockup, const Rect& s) {
    switch (mockup) {
    case ShareReadyFrameMockup::none: return;
    case ShareReadyFrameMockup::macWindow:
        painter.fillRect(QRectF(s.minX(), s.maxY() - 42, s.width(), 42), rgb255(231, 234, 239));
        drawTrafficLights(painter, s.minX() + 18, s.maxY() - 21);
        return;
    case ShareReadyFrameMockup::browser:
        painter.fillRect(QRectF(s.minX(), s.maxY() - 48, s.width(), 48), rgb255(235, 238, 243));
        drawTrafficLights(painter, s.minX() + 17, s.maxY() - 20);
        // A shell 400 wide gets a field of 290, ending 24 short of the right edge. Below 190 the
        // width stays at 80, and the clip cuts off what passes the shell's edge.
        painter.fillPath(roundedRect(Rect(s.minX() + 86, s.maxY() - 31, std::max(80.0, s.width() - 110), 20), 10),
                         rgb255(213, 218, 226));
        return;
    case ShareReadyFrameMockup::phone:
        // The first pill sits in the 44-pixel strip above the image, the second in the 22-pixel
        // inset below it.
        painter.fillPath(roundedRect(Rect(s.midX() - 22, s.maxY() - 27, 44, 5), 2.5), rgb255(5, 6, 8));
        painter.fillPath(roundedRect(Rect(s.midX() - 28, s.minY() + 9, 56, 4), 2), rgb255(5, 6, 8));
        return;
    }
}

void drawMockup(QPainter& painter, const MockupLayout& layout, Point origin, const QImage& image,
                ShareReadyFramePreset preset) {
    const Rect shell = layout.shellRect.offsetBy(origin.x, origin.y);
    const QPainterPath shellPath = roundedRect(shell, layout.shellCornerRadius);
    const bool phone = layout.mockup == ShareReadyFrameMockup::phone;
    const QColor shellColour = phone ? rgb255(19, 21, 26) : rgb255(247, 248, 250);
    // The shell is filled before the clip is set, because its shadow falls outside the shell and
    // would be cut away.
    fillWithShadow(painter, shellPath, shellColour, {QPointF(0, -5), 14, QColor(0, 0, 0, qRound(0.24 * 255))});

    painter.save();
    painter.setClipPath(shellPath, Qt::IntersectClip);
    drawChrome(painter, layout.mockup, shell);
    drawCardAndImage(painter, layout.imageRect.offsetBy(origin.x, origin.y), phone ? 8 : 3, image, preset);
    painter.restore();
}

void drawBackground(QPainter& painter, const ShareReadyFrameConfiguration& configuration, QSize canvas) {
    const QRectF all(0, 0, canvas.width(), canvas.height());
    // Flat presets are handled first, so only custom and gradient need branches of their own.
    if (const auto colour = presetColour(configuration.preset)) {
        painter.fillRect(all, *colour);
    } else if (configuration.preset == ShareReadyFramePreset::custom) {
        painter.fillRect(all, configuration.customColour.toQColor());
    } else if (configuration.preset == ShareReadyFramePreset::gradient) {
        // From the top-left corner to the bottom-right one (image space: y grows upwards).
        QLinearGradient gradient(QPointF(all.left(), all.bottom()), QPointF(all.right(), all.top()));
        gradient.setColorAt(0, configuration.gradientStart.toQColor());
        gradient.setColorAt(1, configuration.gradientEnd.toQColor());
        painter.fillRect(all, gradient);
    }
    // none and transparent keep the cleared canvas.
}

} // namespace

// Gives back the same image when no frame is used, and null when the image is missing, a size is
// beyond the limits or the bitmap cannot be made. Example: 1000 × 600 with slate, macWindow and
// wide has a margin of 100 and a shell of 1036 × 660, so it needs 1236 × 860; the canvas becomes
// 1536 × 864 and the shell starts at (250, 102).
ImageRef ShareReadyFrameConfiguration::render(const ImageRef& image) const {
    if (!usesFrame()) return image;
    if (!image || !ImageSizeLimits::isRenderable(image->width(), image->height())) return nullptr;
    const std::int64_t w = image->width(), h = image->height();

    const double margin = marginShare(preset) * double(std::max(w, h));
    // Converting a value that is not finite to an integer is undefined, so this test must precede
    // the cast.
    if (!std::isfinite(margin)) return nullptr;
    // Rounding up with a floor of 1 keeps a margin around tiny images: 5 × 3 under paper gives
    // 0.4, hence 1.
    const std::int64_t pad = std::max<std::int64_t>(1, std::int64_t(std::ceil(margin)));

    const MockupLayout layout = mockupLayout(mockup, w, h);
    const auto canvas = canvasSize(aspect, layout.width + 2 * pad, layout.height + 2 * pad);
    if (!canvas) return nullptr;
    QImage bitmap = RasterEffects::makeBitmap(*canvas);
    if (bitmap.isNull()) return nullptr;

    const QImage source = RasterEffects::asBitmap(*image);
    {
        // The inner scope ends the painter before the bitmap it paints on is moved away.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        RasterEffects::useImageSpace(painter, canvas->height());
        drawBackground(painter, *this, *canvas);
        // Space added for the aspect is split evenly; an odd difference puts the origin on a half
        // pixel.
        const Point origin{(canvas->width() - double(layout.width)) / 2, (canvas->height() - double(layout.height)) / 2};
        if (mockup != ShareReadyFrameMockup::none)
            drawMockup(painter, layout, origin, source, preset);
        else
            drawCardAndImage(painter, layout.imageRect.offsetBy(origin.x, origin.y), 14, source, preset);
    }
    return makeImageRef(std::move(bitmap));
}

} // namespace zentrope
