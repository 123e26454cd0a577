/*
 * Keeps the whole string in the label and works out the shortened one at each paint, so a resize
 * needs no extra step.
 */
#include "RecognitionElidingLabel.h"

#include <QPainter>

namespace zentrope {

RecognitionElidingLabel::RecognitionElidingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

// QLabel::setText() is not virtual: only calls made through this type update the tooltip.
void RecognitionElidingLabel::setText(const QString& text) {
    QLabel::setText(text);
    setToolTip(text);
}

QString RecognitionElidingLabel::displayedText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void RecognitionElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, displayedText());
}

} // namespace zentrope
