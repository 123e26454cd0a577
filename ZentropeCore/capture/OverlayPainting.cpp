/*
 * Paints the overlays' dimming, holes, outlines and text, flipping y against the view height to
 * reach Qt's coordinates. dim() first lays down the backdrop, if there is one, through clear(),
 * then blends the dimming over it. cutOutHighlight() uses clear() to remove that dimming again and
 * strokes the outline on top, so the view has to be dimmed before holes are cut.
 */
#include "OverlayPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace zentrope::OverlayPainting {

QColor dimmingColour() { return QColor::fromRgbF(0, 0, 0, 0.42F); }

QColor highlightColour() { return QColor::fromRgbF(0, 122 / 255.0F, 1, 0.95F); }

QRectF toWidget(const Rect& rect, double height) {
    const Rect r = rect.standardized();
    // The upper edge, maxY, becomes Qt's y: in a view 100 high, y from 10 to 30 gives top 70 and
    // height 20.
    return {r.minX(), height - r.maxY(), r.width(), r.height()};
}

Point fromWidget(const QPointF& point, double height) { return {point.x(), height - point.y()}; }

Point globalPoint(const QPointF& widgetPosition, double height, const std::optional<Rect>& screenFrame) {
    const Point local = fromWidget(widgetPosition, height);
    if (!screenFrame) return local;
    return {local.x + screenFrame->minX(), local.y + screenFrame->minY()};
}

QFont systemFont(double points, QFont::Weight weight) {
    // Sized in pixels: a point of the overlay is a device-independent pixel, whatever DPI the
    // desktop claims for its fonts.
    QFont font = QApplication::font();
    // The fraction is dropped, so 13.5 gives 13 pixels; a size below 1 would give 0, which Qt does
    // not accept.
    font.setPixelSize(int(points));
    font.setWeight(weight);
    return font;
}

void drawText(QPainter& painter, const QString& text, const Point& origin, double height) {
    const QFontMetricsF metrics(painter.font());
    // Qt places text by its baseline, which lies one ascent below the top of the box.
    painter.drawText(QPointF(origin.x, height - origin.y - metrics.height() + metrics.ascent()), text);
}

void dim(QPainter& painter, const Rect& bounds, double height, const QImage& backdrop) {
    if (!backdrop.isNull()) clear(painter, bounds, height, backdrop);
    painter.fillRect(toWidget(bounds, height), dimmingColour());
}

void clear(QPainter& painter, const Rect& rect, double height, const QImage& backdrop) {
    painter.save();
    // Source mode replaces what is there; under the default mode a transparent fill would change
    // nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF target = toWidget(rect, height);
    if (backdrop.isNull()) {
        painter.fillRect(target, Qt::transparent);
    } else {
        // The backdrop covers the whole view, in device pixels.
        const double sx = backdrop.width() / double(painter.device()->width());
        // A backdrop 2000 pixels high on a device 1000 high gives 2, so a target at y 100 reads
        // from y 200.
        const double sy = backdrop.height() / double(painter.device()->height());
        painter.drawImage(target, backdrop,
                          QRectF(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy));
    }
    painter.restore();
}

void cutOutHighlight(QPainter& painter, const Rect& rect, double height, const QImage& backdrop) {
    clear(painter, rect, height, backdrop);
    const Rect outline = rect.insetBy(1, 1);
    if (outline.isNull()) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(highlightColour(), 3));
    painter.drawRect(toWidget(outline, height));
    painter.restore();
}

} // namespace zentrope::OverlayPainting
