/*
 * Draws a rounded tinted background under one centred label, whose text is written from outside
 * through label(). The label is placed again on each resize, with its height taken from its font
 * at that moment.
 */
#include "RecognitionCountPill.h"

#include "NamedColor.h"
#include "RecognitionElidingLabel.h"
#include "RecognitionPanelStyle.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace zentrope {

RecognitionCountPill::RecognitionCountPill(QWidget* parent)
    : QWidget(parent),
      label_(RecognitionPanelStyle::label(this, {}, 10, QFont::DemiBold, NamedColor::controlAccent)),
      fill_(RecognitionPanelStyle::withAlpha(namedColor(NamedColor::controlAccent), 0.11)) {
    label_->setAlignment(Qt::AlignCenter);
}

void RecognitionCountPill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In a pill 24 high, a text line of 13 gives floor(5.5) + 1 = 6 below the text and 5 above it.
    const double fitting = label_->sizeHint().height();
    // One point above the exact centre, measured upwards.
    const double y = std::floor((height() - fitting) * 0.5) + 1;
    RecognitionPanelStyle::place(label_, Rect(0, y, width(), fitting));
}

void RecognitionCountPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace zentrope
