/*
 * Paints a filled button whose symbol and title form one group, centred in the width.
 * contentWidth() measures that group from the current font and text, and the size hint and both
 * rectangles are derived from it, so drawing and measuring stay in step. The rectangles are worked
 * out anew on each call, so a resize, a new title or a changed writing direction needs no cached
 * layout to be refreshed.
 */
#include "RecognitionPrimaryButton.h"

#include "NamedColor.h"
#include "RecognitionPanelStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zentrope {

RecognitionPrimaryButton::RecognitionPrimaryButton(QWidget* parent) : QPushButton(parent) { configureBase(); }

void RecognitionPrimaryButton::configureBase() {
    fill_ = namedColor(NamedColor::controlAccent);
    symbol_ = RecognitionPanelStyle::symbol(QStringLiteral("doc.on.doc"), symbolPointSize, Qt::white, this);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(RecognitionPanelStyle::font(13, QFont::DemiBold));
}

void RecognitionPrimaryButton::configure(const QString& title) {
    // The title's width feeds sizeHint(), so a surrounding layout has to ask for the hint again.
    setText(title);
    updateGeometry();
    update();
}

double RecognitionPrimaryButton::contentWidth() const {
    return symbolPointSize + symbolGap + QFontMetricsF(font()).horizontalAdvance(text());
}

QRectF RecognitionPrimaryButton::symbolRect() const {
    const double start = (width() - contentWidth()) * 0.5;
    const double top = (height() - symbolPointSize) * 0.5;
    // Right to left mirrors the offset. With a 47 wide title in a 120 wide button the content is
    // 66 and start is 27: the symbol sits at 27, or mirrored at 120 - 27 - 13 = 80, and the title
    // at 46 or 27.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - start - symbolPointSize : start;
    return {x, top, symbolPointSize, symbolPointSize};
}

QRectF RecognitionPrimaryButton::titleRect() const {
    const double start = (width() - contentWidth()) * 0.5 + symbolPointSize + symbolGap;
    const double titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const double x = layoutDirection() == Qt::RightToLeft ? width() - start - titleWidth : start;
    return {x, 0, titleWidth, static_cast<double>(height())};
}

QSize RecognitionPrimaryButton::sizeHint() const {
    // Leaves 14 on either side of the content; rounding up keeps a fractional text width from
    // being cut.
    return {static_cast<int>(std::ceil(contentWidth() + 28)), 30};
}

void RecognitionPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted below, the focus ring included.
    painter.setOpacity(isEnabled() ? (isDown() ? 0.82 : 1.0) : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // The source rectangle is in the pixmap's own pixels, so a high-density symbol is scaled into
    // the 13-point square. Without a symbol its room stays reserved and the title doesn't move.
    if (!symbol_.isNull()) painter.drawPixmap(symbolRect(), symbol_, QRectF(symbol_.rect()));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(titleRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setPen(QPen(RecognitionPanelStyle::withAlpha(Qt::white, 0.7), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by 2 with the radius cut from 8 to 6, so the ring runs parallel to the button's
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
}

} // namespace zentrope
