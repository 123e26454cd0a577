#include "ProgressSpinner.h"

#include "NamedColor.h"

#include <QPainter>

namespace zentrope {

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    timer_.setInterval(60);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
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
    QPen pen(namedColor(NamedColor::secondaryLabel), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(QRectF(2, 2, side - 4, side - 4), -angle_ * 16, 270 * 16);
}

} // namespace zentrope
