/*
 * Paints text over a rounded fill and asks for a width that follows the text, while the height
 * stays fixed. The setters store a value and schedule a repaint; setText() also notifies the
 * layout, because the text changes the size hint.
 */
#include "SearchPickerPlate.h"

#include <QPainter>
#include <QPainterPath>

namespace zentrope {

SearchPickerPlate::SearchPickerPlate(int height, int radius, int inset, const QFont& font, QWidget* parent)
    : QWidget(parent), radius_(radius), inset_(inset), textColor_(palette().color(QPalette::WindowText)),
      fill_(palette().color(QPalette::WindowText)) {
    fill_.setAlphaF(0.08);
    setFont(font);
    setFixedHeight(height);
}

void SearchPickerPlate::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void SearchPickerPlate::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void SearchPickerPlate::setFill(const QColor& color) {
    fill_ = color;
    update();
}

// Text 20 wide with an inset of 6 asks for 32; height() is the fixed height set in the
// constructor.
QSize SearchPickerPlate::sizeHint() const { return {fontMetrics().horizontalAdvance(text_) + 2 * inset_, height()}; }

void SearchPickerPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(plate, fill_);
    painter.setPen(textColor_);
    const QRect textArea = rect().adjusted(inset_, 0, -inset_, 0);
    // A layout may give less than the hint, so the text is elided to the area between the insets.
    painter.drawText(textArea, Qt::AlignCenter, fontMetrics().elidedText(text_, Qt::ElideRight, textArea.width()));
}

} // namespace zentrope
