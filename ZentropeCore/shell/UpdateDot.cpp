#include "UpdateDot.h"

#include "MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace zentrope::UpdateDot {

namespace {

const QColor systemBlue(0, 122, 255);

// The arrow in the dot's own points, drawn upward on screen.
QPainterPath arrow() {
    QPainterPath path;
    path.moveTo(4, 8 - 2.4);
    path.lineTo(4, 8 - 5.6);
    path.moveTo(2.4, 8 - 4);
    path.lineTo(4, 8 - 5.6);
    path.lineTo(5.6, 8 - 4);
    return path;
}

} // namespace

QPointF corner(const QSizeF& iconSize) {
    const double xScale = iconSize.width() / MenuBarIcon::size.width();
    const double yScale = iconSize.height() / MenuBarIcon::size.height();
    // The badge centre is given from the bottom left; the image's rows run from the top.
    return {MenuBarIcon::updateDotCentre.x() * xScale,
            (MenuBarIcon::size.height() - MenuBarIcon::updateDotCentre.y()) * yScale};
}

QImage show(const QImage& icon, double scale) {
    QImage result = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(corner(result.deviceIndependentSize()));
    painter.scale(scale, scale);
    painter.translate(-diameter / 2, -diameter / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(systemBlue);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    QPen pen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow());
    painter.end();
    return result;
}

} // namespace zentrope::UpdateDot
