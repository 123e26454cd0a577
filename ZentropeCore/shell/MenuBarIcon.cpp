/*
 * Paints the icon in black on transparent, then recolours it through its alpha. image() sets up a
 * painter in points with y pointing up and lets draw() add the optional hole, the brackets and the
 * square. tinted() swaps the colour of such a shape, and forPanel() combines two tinted copies
 * into a light glyph with a dark rim.
 */
#include "MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentrope::MenuBarIcon {

namespace {

struct Bracket {
    QPointF start;
    QPointF corner;
    QPointF end;
};

// Each arm is 4 points long, and the corners mirror about the centre at 9: 2.25 + 15.75 = 18.
constexpr Bracket brackets[] = {
    {{2.25, 6.25}, {2.25, 2.25}, {6.25, 2.25}},       // bottom left
    {{15.75, 6.25}, {15.75, 2.25}, {11.75, 2.25}},    // bottom right
    {{15.75, 11.75}, {15.75, 15.75}, {11.75, 15.75}}, // top right
    {{2.25, 11.75}, {2.25, 15.75}, {6.25, 15.75}},    // top left
};

void draw(QPainter& painter, bool updateAvailable) {
    if (updateAvailable) {
        // 8 + 2 * 1 = 10 points across, so the hole has a radius of 5.
        const double hole = updateBadgeDiameter + 2 * updateBadgeGap;
        QPainterPath clip;
        // With odd-even filling, a point inside both the rectangle and the circle counts as
        // outside the clip, which leaves the hole unpainted. The rectangle runs from -18 to 36 on
        // both axes, so it cuts nothing else.
        clip.setFillRule(Qt::OddEvenFill);
        clip.addRect(-size.width(), -size.height(), 3 * size.width(), 3 * size.height());
        clip.addEllipse(updateDotCentre, hole / 2, hole / 2);
        painter.setClipPath(clip);
    }

    QPainterPath corners;
    for (const Bracket& bracket : brackets) {
        // A new subpath for each bracket keeps the four from being joined by lines.
        corners.moveTo(bracket.start);
        corners.lineTo(bracket.corner);
        corners.lineTo(bracket.end);
    }
    painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(corners);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(5, 5, 8, 8), 2, 2);
}

} // namespace

Image image(const QString& accessibilityDescription, bool updateAvailable, qreal devicePixelRatio) {
    // A ratio of zero or below counts as 1; otherwise the image would have no pixels.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QImage shape((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the painter works in points, not pixels.
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);

    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing's origin is at the bottom left.
    painter.translate(0, size.height());
    // Together with the translation this maps y to 18 - y.
    painter.scale(1, -1);
    draw(painter, updateAvailable);
    // The painter must let go of the image before it is moved into the result.
    painter.end();
    return {std::move(shape), accessibilityDescription};
}

QImage tinted(const QImage& shape, const QColor& colour) {
    QImage result = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn keeps the alpha already there and takes only the colour from the fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), colour);
    painter.end();
    return result;
}

QImage forPanel(const QImage& shape) {
    const QImage outline = tinted(shape, QColor(24, 24, 24));
    QImage result(shape.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(shape.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One point of outline all round: the dark shape stamped at offsets on a circle.
    constexpr int steps = 12;
    for (int step = 0; step < steps; ++step) {
        // Steps of 30 degrees: step 0 shifts by (1, 0), step 3 by (0, 1). The ink ends 1.5 points
        // from the edge, so the shifted copies still fit in the image.
        const double angle = 2 * M_PI * step / steps;
        painter.drawImage(QPointF(std::cos(angle), std::sin(angle)), outline);
    }
    // Drawn last, so the dark copies show only around the light glyph.
    painter.drawImage(QPointF(0, 0), tinted(shape, QColor(245, 245, 245)));
    painter.end();
    return result;
}

} // namespace zentrope::MenuBarIcon
