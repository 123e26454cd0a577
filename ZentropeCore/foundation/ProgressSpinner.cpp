/*
 * Draws a three-quarter arc that a timer turns. Each tick advances the angle and requests a
 * repaint, in which paintEvent reads it; stopping keeps the angle, so the next start continues
 * from there.
 */
#include "ProgressSpinner.h"

#include "NamedColor.h"

#include <QPainter>

#include <algorithm>

namespace zentrope {

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(side, side);
    timer_.setInterval(60);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        // Steps of 30 degrees every 60 ms make a full turn in 12 ticks, about 720 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    hide();
}

void ProgressSpinner::start() {
    show();
    timer_.start();
}

void ProgressSpinner::stop() {
    timer_.stop();
    hide();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double extent = std::min(width(), height());
    const double stroke = std::max(2.0, extent / 8);
    QPen pen(namedColor(NamedColor::secondaryLabel), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The inset of a whole stroke leaves room for the pen, which reaches half its width outside
    // the circle: 16 pixels give a stroke of 2 and a circle of 12.
    const QRectF circle((width() - extent) / 2 + stroke, (height() - extent) / 2 + stroke, extent - 2 * stroke,
                        extent - 2 * stroke);
    // Qt counts in sixteenths of a degree, counter-clockwise, so the negated angle turns the arc
    // clockwise.
    painter.drawArc(circle, -angle_ * 16, 270 * 16);
}

} // namespace zentrope
