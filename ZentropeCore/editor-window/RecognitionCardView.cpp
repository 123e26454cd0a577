/*
 * Paints a rounded, outlined background for the widgets placed on it, and reports a fixed height
 * to layouts when one was given. The colours are mixed once in configure() and only read when
 * painting.
 */
#include "RecognitionCardView.h"

#include "NamedColor.h"
#include "RecognitionPanelStyle.h"

#include <QPainter>

namespace zentrope {

RecognitionCardView::RecognitionCardView(QWidget* parent, double intrinsicHeight)
    : QWidget(parent), intrinsicHeight_(intrinsicHeight) {
    configure();
}

QSize RecognitionCardView::sizeHint() const {
    return intrinsicHeight_ > 0 ? QSize(0, int(intrinsicHeight_)) : QWidget::sizeHint();
}

// Equal to the size hint, so a tight stack doesn't squeeze a row below its fixed height.
QSize RecognitionCardView::minimumSizeHint() const {
    return intrinsicHeight_ > 0 ? sizeHint() : QWidget::minimumSizeHint();
}

void RecognitionCardView::configure() {
    fill_ = RecognitionPanelStyle::withAlpha(namedColor(NamedColor::textBackground), 0.72);
    border_ = RecognitionPanelStyle::withAlpha(namedColor(NamedColor::separator), 0.32);
}

void RecognitionCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(fill_);
    // Half a pixel in, the 1-wide outline stays inside the widget instead of being clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace zentrope
