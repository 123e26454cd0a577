/*
 * Paints a picture of a payment card with QPainter and can encode it as PNG. The layers go down in
 * a fixed order, shadow, body, chip, contactless arcs, then texts and brand logo, each covering
 * what lies below. Layout is given from the card's edges with y growing upwards, and the topLeft
 * helpers flip it for Qt at the moment of drawing. If the image cannot be created, render gives
 * null and pngData gives nothing, while a missing logo merely leaves its place empty.
 */
#include "PaymentCardRenderer.h"

#include "Bundle.h"
#include "Geometry.h"
#include "PngEncoding.h"
#include "ZentropeLocalisation.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentrope {

namespace {

// The flip in both topLeft helpers subtracts from this height, so they suit only surfaces as tall
// as the final image. The shadow's mask has the same size for that reason.
constexpr double kHeight = PaymentCardRenderer::imageHeight;
constexpr double kCornerRadius = 34;
// The family every rendered text uses, so the picture is the same on every machine.
const QString kFontFamily = QStringLiteral("DejaVu Sans");

// The card geometry is written with the origin at the bottom left; Qt draws from the top.
QRectF topLeft(const Rect& r) { return QRectF(r.minX(), kHeight - r.maxY(), r.width(), r.height()); }
// A single point has no height to allow for, whereas a rectangle must be flipped by its upper
// edge.
QPointF topLeft(double x, double y) { return QPointF(x, kHeight - y); }

QColor rgba(int r, int g, int b, double alpha) { return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, alpha); }

QPainterPath roundedRect(const Rect& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(topLeft(r), radius, radius);
    return path;
}

// Three running-box passes in each direction approximate a Gaussian of about radius / 2.
void boxBlur(QImage& alpha, int radius) {
    // Works on a one-byte-per-pixel image, since the passes index scan lines by x directly.
    const int w = alpha.width();
    const int h = alpha.height();
    // Holds a copy of the row or column being blurred, because results are written back in place
    // and would otherwise feed into later sums. It is sized for the longer side to serve both
    // directions.
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) line[static_cast<size_t>(j)] = at(i, j);
            int sum = 0;
            // The window starts centred on pixel 0. Positions outside the image repeat the edge
            // pixel, so the sum always has 2 * radius + 1 samples, 25 for a radius of 12.
            for (int j = -radius; j <= radius; ++j) sum += line[static_cast<size_t>(std::clamp(j, 0, length - 1))];
            for (int j = 0; j < length; ++j) {
                at(i, j) = static_cast<uchar>(sum / (2 * radius + 1));
                // Slides the window by one sample instead of summing again, so the cost does not
                // grow with the radius. With radius 12 and j = 0, sample 13 enters and sample 0
                // leaves, standing in for position -12.
                sum += line[static_cast<size_t>(std::min(j + radius + 1, length - 1))];
                sum -= line[static_cast<size_t>(std::max(j - radius, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) -> uchar& { return alpha.scanLine(y)[x]; });
        pass(w, h, [&](int x, int y) -> uchar& { return alpha.scanLine(y)[x]; });
    }
}

void drawShadow(QPainter& painter, const Rect& card) {
    QImage mask(PaymentCardRenderer::imageWidth, PaymentCardRenderer::imageHeight, QImage::Format_Alpha8);
    // Without a mask the card is simply drawn with no shadow.
    if (mask.isNull()) return;
    mask.fill(0);
    {
        // The painter lives in its own block so that it has finished with the mask before boxBlur
        // changes the pixels.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        // With y growing upwards, -14 moves the shadow 14 pixels down.
        maskPainter.fillPath(roundedRect(card.offsetBy(0, -14), kCornerRadius), Qt::black);
    }
    boxBlur(mask, 12);
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter shadowPainter(&shadow);
        shadowPainter.fillRect(shadow.rect(), rgba(0, 0, 0, 0.28));
        // Keeps the black already painted, scaled by the mask's alpha: full coverage leaves 0.28
        // and half coverage 0.14.
        shadowPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        shadowPainter.drawImage(0, 0, mask);
    }
    painter.drawImage(0, 0, shadow);
}

void drawBody(QPainter& painter, const Rect& c) {
    const QPainterPath outline = roundedRect(c, kCornerRadius);
    painter.fillPath(outline, rgba(16, 29, 58, 1.0));
    // The clip, Screen mode, pen and brush set below must not reach the later layers, so restore
    // undoes them at the end.
    painter.save();
    painter.setClipPath(outline);
    // Runs from the card's upper left corner to its lower right.
    QLinearGradient gradient(topLeft(c.minX(), c.maxY()), topLeft(c.maxX(), c.minY()));
    gradient.setColorAt(0, rgba(18, 42, 84, 1.0));
    gradient.setColorAt(1, rgba(52, 105, 168, 1.0));
    painter.fillRect(topLeft(c), gradient);
    // Screen can only lighten, so the two circles appear as soft glows over the gradient.
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgba(120, 220, 224, 0.18));
    // Reaches 130 pixels past the right edge and 250 above the top. The clip leaves only the part
    // inside the card.
    painter.drawEllipse(topLeft(Rect(c.maxX() - 330, c.maxY() - 210, 460, 460)));
    painter.setBrush(rgba(235, 185, 96, 0.13));
    painter.drawEllipse(topLeft(Rect(c.minX() - 180, c.minY() - 160, 400, 400)));
    painter.restore();
}

void drawChip(QPainter& painter, const Rect& c) {
    // Measured to the chip's lower edge: its top lies 230 - 98 = 132 pixels below the card's top.
    const Rect chip(c.minX() + 88, c.maxY() - 230, 150, 98);
    const QPainterPath outline = roundedRect(chip, 14);
    painter.fillPath(outline, rgba(235, 194, 107, 0.94));
    QPen pen(rgba(116, 78, 25, 0.55), 3, Qt::SolidLine, Qt::FlatCap);
    painter.strokePath(outline, pen);
    pen.setColor(rgba(116, 78, 25, 0.45));
    pen.setWidthF(2);
    painter.setPen(pen);
    painter.drawLine(topLeft(chip.midX(), chip.minY()), topLeft(chip.midX(), chip.maxY()));
    painter.drawLine(topLeft(chip.minX(), chip.midY()), topLeft(chip.maxX(), chip.midY()));
}

void drawContactless(QPainter& painter, const Rect& c) {
    const QPointF centre = topLeft(c.maxX() - 112, c.maxY() - 182);
    const QPen pen(rgba(255, 255, 255, 0.72), 7, Qt::SolidLine, Qt::FlatCap);
    // Three arcs around one centre, each 16 pixels larger in radius than the one before.
    for (const double radius : {18.0, 34.0, 50.0}) {
        const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        QPainterPath arc;
        // Moves to the arc's start first, since arcTo would otherwise draw a line to it from the
        // path's origin. Starting at -60 and sweeping 120 degrees centres the arc on three
        // o'clock, so it bulges to the right.
        arc.arcMoveTo(bounds, -60);
        arc.arcTo(bounds, -60, 120);
        painter.strokePath(arc, pen);
    }
}

void drawText(QPainter& painter, const QString& text, const Rect& box, int pixelSize, QFont::Weight weight,
              const QColor& colour, Qt::Alignment alignment) {
    QFont font(kFontFamily);
    // A size in pixels does not depend on the resolution of the device, unlike one in points.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(topLeft(box), int(alignment | Qt::AlignTop), text);
}

// The logo's file name and its nominal size. Only the size's relation to the target box matters,
// as drawBrandLogo scales it to fit.
struct BrandMark {
    const char* name;
    double width;
    double height;
};

std::optional<BrandMark> brandMark(PaymentCardBrand brand) {
    switch (brand) {
    case PaymentCardBrand::visa: return BrandMark{"visa", 104, 40};
    case PaymentCardBrand::mastercard: return BrandMark{"mastercard", 84, 60};
    case PaymentCardBrand::amex: return BrandMark{"americanexpress", 500, 500};
    case PaymentCardBrand::unknown: return std::nullopt;
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a brand added without a case.
    return std::nullopt;
}

void drawBrandLogo(QPainter& painter, PaymentCardBrand brand, const Rect& box) {
    const auto mark = brandMark(brand);
    if (!mark) {
        drawText(painter, L(QStringLiteral("LOCAL PREVIEW")), box, 14, QFont::Medium, rgba(255, 255, 255, 0.55),
                 Qt::AlignRight);
        return;
    }
    const QString path = platform::Bundle::main().resourcesPath() + QStringLiteral("/symbols/") +
                         QString::fromLatin1(mark->name) + QStringLiteral(".svg");
    if (!QFile::exists(path)) return;
    QSvgRenderer svg(path);
    if (!svg.isValid()) return;
    // The smaller ratio keeps the logo's proportions and fits it inside the box. In the 240 by 68
    // box, the 104 by 40 mark gets min(1.7, 2.3) = 1.7 and is drawn 176.8 by 68.
    const double scale = std::min(box.height() / mark->height, box.width() / mark->width);
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    const double width = mark->width * scale;
    const double height = mark->height * scale;
    // Set against the box's right edge and centred vertically, so marks of different widths end at
    // the same place.
    svg.render(&painter, topLeft(Rect(box.maxX() - width, box.midY() - height / 2, width, height)));
}

} // namespace

ImageRef PaymentCardRenderer::render(const PaymentCard& card, bool masked) {
    QImage image(imageWidth, imageHeight, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return nullptr;
    image.fill(Qt::transparent);
    // The 24-pixel margin stays transparent except where the shadow falls.
    const Rect c = Rect(0, 0, imageWidth, imageHeight).insetBy(24, 24);
    {
        // The block ends the painter before the image is moved away below.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        drawShadow(painter, c);
        drawBody(painter, c);
        drawChip(painter, c);
        drawContactless(painter, c);
        const QColor white = rgba(255, 255, 255, 1.0);
        drawText(painter, L(QStringLiteral("PAYMENT CARD")), Rect(c.minX() + 88, c.maxY() - 88, 240, 24), 17,
                 QFont::DemiBold, rgba(255, 255, 255, 0.78), Qt::AlignLeft);
        // Goes through displayNumber, so with masked set only the last four digits ever reach the
        // pixels.
        drawText(painter, card.displayNumber(masked), Rect(c.minX() + 76, c.midY() - 34, c.width() - 152, 68), 56,
                 QFont::Medium, white, Qt::AlignHCenter);
        drawText(painter, QStringLiteral("ZENTROPE"), Rect(c.minX() + 88, c.minY() + 42, 180, 24), 16,
                 QFont::DemiBold, rgba(255, 255, 255, 0.72), Qt::AlignLeft);
        drawBrandLogo(painter, card.brand(), Rect(c.maxX() - 280, c.minY() + 30, 240, 68));
    }
    return makeImageRef(std::move(image));
}

std::optional<QByteArray> PaymentCardRenderer::pngData(const PaymentCard& card, bool masked) {
    const ImageRef image = render(card, masked);
    if (!image) return std::nullopt;
    return encodePNG(*image);
}

} // namespace zentrope
