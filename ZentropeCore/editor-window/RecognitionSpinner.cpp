/*
 * Turns a three-quarter arc by timer: each tick advances the angle and asks for a repaint, and
 * setRunning() ties the timer to visibility.
 */
#include "RecognitionSpinner.h"

#include "NamedColor.h"
#include "ZentropeLocalisation.h"

#include <QPainter>

#include <algorithm>

namespace zentrope {

RecognitionSpinner::RecognitionSpinner(QWidget* parent)
    : QWidget(parent), color_(namedColor(NamedColor::secondaryLabel)) {
    setAccessibleName(L("Scanning capture…"));
    timer_.setInterval(60);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 30 degrees every 60 ms makes a full turn in 12 ticks, about 720 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    hide();
}

void RecognitionSpinner::setRunning(bool running) {
    if (running) timer_.start();
    else timer_.stop();
    setVisible(running);
}

void RecognitionSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double stroke = std::max(2.0, side / 8);
    QPen pen(color_, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Inset by a whole stroke, since the pen reaches half its width outside the path: side 16
    // gives stroke 2 and a circle 12 across.
    const QRectF circle((width() - side) / 2 + stroke, (height() - side) / 2 + stroke, side - 2 * stroke,
                        side - 2 * stroke);
    // Qt takes sixteenths of a degree, counter-clockwise when positive, so the minus sign makes
    // the arc turn clockwise.
    painter.drawArc(circle, -angle_ * 16, 270 * 16);
}

} // namespace zentrope
