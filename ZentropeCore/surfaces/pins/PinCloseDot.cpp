/*
 * Draws a small round button that reacts to the pointer. Enter and leave events set the hover flag
 * and ask for a repaint; painting then combines that flag with the pressed state kept by
 * QAbstractButton to choose the fill and the cross. Clicks are left to the base class.
 */
#include "PinCloseDot.h"

#include "NamedColor.h"
#include "ZentropeLocalisation.h"

#include <QPainter>

namespace zentrope {

PinCloseDot::PinCloseDot(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(L("Close pin"));
    setToolTip(L("Close pin"));
    setObjectName(QStringLiteral("pin.close"));
}

void PinCloseDot::enterEvent(QEnterEvent*) {
    isHovering_ = true;
    update();
}

void PinCloseDot::leaveEvent(QEvent*) {
    isHovering_ = false;
    update();
}

void PinCloseDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's y runs down; the circle is centred either way.
    const QRectF circle(width() / 2.0 - 6.5, height() / 2.0 - 6.5, 13, 13);
    const QColor red = namedColor(NamedColor::systemRed);
    const QColor pressed = QColor::fromRgbF(red.redF() * 0.75f, red.greenF() * 0.75f, red.blueF() * 0.75f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? pressed : red);
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.16f), 1));
    // Half a point inwards keeps the whole 1-point outline within the 13-point disc, since a pen
    // is centred on its path.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!isHovering_) return;
    // Four points off each side leave a 5 × 5 square for the cross.
    const QRectF cross = circle.adjusted(4, 4, -4, -4);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.6f), 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(cross.bottomLeft(), cross.topRight());
    painter.drawLine(cross.topLeft(), cross.bottomRight());
}

} // namespace zentrope
