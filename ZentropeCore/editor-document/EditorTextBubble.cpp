/*
 * Measures, places and outlines a speech bubble around text. The measured text, widened to a
 * minimum, gives the bubble rectangle; the placement functions run this backwards from a point to
 * the text origin, and outline then draws the rectangle with its tail. The insets 16 and 12 and
 * minimums 96 and 36 recur in several functions and must change together.
 */
#include "EditorTextBubble.h"

#include "EditorFont.h"
#include "ZentropeLocalisation.h"

#include <algorithm>
#include <cmath>

namespace zentrope::EditorTextBubble {

double scale(double size) { return std::max(0.25, size / fontSize); }

const QString& placeholder() {
    static const QString text = L(QStringLiteral("Type text"));
    return text;
}

Size textSize(const QString& value, double size) {
    const QString& text = value.isEmpty() ? placeholder() : value;
    return EditorFont::textSize(text, EditorFont::font(size, EditorFont::Weight::semibold));
}

Rect bubbleRect(const QString& value, Point origin, double size) {
    const double s = scale(size);
    const Size text = textSize(value, size);
    return {origin.x - 16 * s, origin.y - 12 * s, std::max(text.width, 96 * s) + 32 * s,
            std::max(text.height, 36 * s) + 24 * s};
}

Rect textRect(const QString& value, Point origin, double size) {
    const double s = scale(size);
    const Size text = textSize(value, size);
    return {origin.x, origin.y, std::max(text.width, 96 * s), std::max(text.height, 36 * s)};
}

Point origin(const Rect& bubble, double size) {
    const double s = scale(size);
    return {bubble.minX() + 16 * s, bubble.minY() + 12 * s};
}

Point origin(const Rect& bubble) { return {bubble.minX() + 16, bubble.minY() + 12}; }

Point unconstrainedOrigin(Point point, const QString& value, double size) {
    // The bubble is measured at (0, 0) because only its size matters here; adding the inset turns
    // its corner into the text origin.
    const double s = scale(size);
    const Rect bubble = bubbleRect(value, {0, 0}, size);
    return {point.x - bubble.width() / 2 + 16 * s, point.y - bubble.height() / 2 + 12 * s};
}

namespace {

double keptInside(double point, double inset, double extent, double limit) {
    // For a 128 wide bubble with inset 16 in a 1000 wide image, upper is 888; a point at 995
    // centres at 947 and is pulled back to 888. The outer max keeps upper at the inset when the
    // bubble exceeds the image.
    const double upper = std::max(inset, limit - extent + inset);
    const double centred = std::max(inset, point - extent / 2 + inset);
    return std::min(upper, centred);
}

} // namespace

Point origin(Point point, const QString& value, double size, Size imageSize) {
    const double s = scale(size);
    const Rect bubble = bubbleRect(value, {0, 0}, size);
    return {keptInside(point.x, 16 * s, bubble.width(), imageSize.width),
            keptInside(point.y, 12 * s, bubble.height(), imageSize.height)};
}

// 3 at the reference size of 28; the floor of 1.5 applies from size 14 down.
double lineWidth(double size) { return std::max(1.5, 3 * size / fontSize); }

QPainterPath outline(Point anchor, const Rect& bubbleIn) {
    const Rect bubble = bubbleIn.standardized();
    const double r = std::min(bubble.width() * 0.5, bubble.height() * 0.42);
    QPainterPath body;
    body.addRoundedRect(QRectF(bubble.minX(), bubble.minY(), bubble.width(), bubble.height()), r, r);
    body.setFillRule(Qt::WindingFill);
    if (bubble.contains(anchor)) return body;

    const double w = std::min(bubble.width() * 0.22, bubble.height() * 0.34);
    // Keeps the tail's base off the rounded corners. A 200 × 80 bubble has r 33.6 and w 27.2, so m
    // is 47.36.
    const double m = 0.6 * r + w;
    Point base;
    Point edge;
    if (bubble.minY() > anchor.y || bubble.maxY() < anchor.y) {
        base.x = std::min(bubble.maxX() - m, std::max(anchor.x, bubble.minX() + m));
        base.y = bubble.minY() > anchor.y ? bubble.minY() : bubble.maxY();
        edge = {1, 0};
    } else {
        base.y = std::min(bubble.maxY() - m, std::max(anchor.y, bubble.minY() + m));
        base.x = bubble.midX() > anchor.x ? bubble.minX() : bubble.maxX();
        edge = {0, 1};
    }
    const double dx = bubble.midX() - base.x;
    const double dy = bubble.midY() - base.y;
    const double length = std::max(1.0, std::hypot(dx, dy));
    // Moves the base up to 6 pixels towards the centre so that the tail overlaps the body and
    // united merges them into one outline. The floor of 1 on length avoids dividing by zero.
    const double pull = std::min(r, 6.0) / length;
    const QPointF b(base.x + pull * dx, base.y + pull * dy);
    const QPointF a(anchor.x, anchor.y);
    const QPointF e(edge.x, edge.y);
    const QPointF p1 = b - w * e;
    const QPointF p2 = b + w * e;

    QPainterPath tail;
    tail.moveTo(p1);
    // The control point is the side's midpoint shifted by 0.18 w towards the tail's axis, which
    // bends both sides inwards to the tip.
    tail.quadTo(p1 + 0.5 * (a - p1) + 0.18 * (b - p1), a);
    tail.quadTo(p2 + 0.5 * (a - p2) + 0.18 * (b - p2), p2);
    tail.closeSubpath();
    QPainterPath result = body.united(tail);
    result.setFillRule(Qt::WindingFill);
    return result;
}

} // namespace zentrope::EditorTextBubble
