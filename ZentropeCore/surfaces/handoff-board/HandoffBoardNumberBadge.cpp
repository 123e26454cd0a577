/*
 * Paints the number given at construction in bold white, centred on a disc that fills the widget.
 */
#include "HandoffBoardNumberBadge.h"

#include "NamedColor.h"

#include <QPainter>

namespace zentrope {

HandoffBoardNumberBadge::HandoffBoardNumberBadge(int number, QWidget* parent) : QWidget(parent), number_(number) {}

void HandoffBoardNumberBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(namedColor(NamedColor::systemIndigo));
    // The disc follows the widget's rectangle, so it is round only while width and height are
    // equal, as with the row's 34 × 34.
    painter.drawEllipse(QRectF(rect()));
    QFont font = this->font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

} // namespace zentrope
