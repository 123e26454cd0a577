/*
 * Paints a toolbar button that can carry a short text. Without text the base class does all the
 * painting; with text the button draws background, symbol and text itself, from left to right,
 * with the colours the base class provides. Setting the text only repaints, so the owner must give
 * the button a fitting width.
 */
#include "PinToolbarButton.h"

#include "NamedColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {

PinToolbarButton::PinToolbarButton(const QString& symbol, const QString& label, QWidget* parent)
    : ChromeButton(symbol, label, pointSize, parent), symbolName_(symbol) {}

void PinToolbarButton::setTitleText(const QString& text) {
    titleText_ = text;
    update();
}

void PinToolbarButton::mousePressEvent(QMouseEvent* event) {
    ChromeButton::mousePressEvent(event);
    // Accepted after the base class has run, so the press stops here whatever state the base left
    // the event in.
    event->accept();
}

void PinToolbarButton::paintEvent(QPaintEvent* event) {
    if (titleText_.isEmpty()) {
        ChromeButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (chromeBackground().alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(path, chromeBackground());
    }
    // Without a symbol image the text simply starts at this left margin.
    double x = 4;
    if (const std::optional<SymbolImage> symbol = SymbolImage::named(symbolName_)) {
        const QPixmap pixmap = symbol->pixmap(pointSize, chromeTint(), devicePixelRatioF());
        // The pixmap holds device pixels, so at a ratio of 2 its raw size would be twice the space
        // it takes up in the layout.
        const QSizeF size = pixmap.deviceIndependentSize();
        painter.drawPixmap(QPointF(x, (height() - size.height()) / 2), pixmap);
        x += size.width() + 2;
    }
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    painter.setPen(namedColor(NamedColor::secondaryLabel));
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, titleText_);
}

} // namespace zentrope
