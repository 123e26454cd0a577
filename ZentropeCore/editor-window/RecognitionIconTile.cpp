/*
 * Paints a tinted rounded square and centres one symbol on it. The public constructor hands a
 * fixed Look to the protected one, which does the building, so a subclass only has to supply other
 * values.
 */
#include "RecognitionIconTile.h"

#include "NamedColor.h"
#include "RecognitionPanelStyle.h"
#include "ZentropeLocalisation.h"

#include <QLabel>
#include <QPainter>

namespace zentrope {

RecognitionIconTile::RecognitionIconTile(QWidget* parent)
    : RecognitionIconTile(Look{QStringLiteral("text.viewfinder"), L("Recognition"), 18,
                               namedColor(NamedColor::systemBlue), 0.13, 10, 9},
                          parent) {}

// The same tint colours the symbol at full strength and the background at the reduced alpha.
RecognitionIconTile::RecognitionIconTile(const Look& look, QWidget* parent)
    : QWidget(parent), imageView_(new QLabel(this)),
      fill_(RecognitionPanelStyle::withAlpha(look.tint, look.fillAlpha)), cornerRadius_(look.cornerRadius),
      inset_(look.inset) {
    imageView_->setAlignment(Qt::AlignCenter);
    imageView_->setPixmap(RecognitionPanelStyle::symbol(look.symbol, look.pointSize, look.tint, this));
    imageView_->setAccessibleName(look.description);
}

void RecognitionIconTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int inset = static_cast<int>(inset_);
    // The inset comes off every side: a tile of 38 with an inset of 9 leaves the symbol a square
    // of 20.
    imageView_->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

void RecognitionIconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
}

} // namespace zentrope
