/*
 * Builds and paints one card row: the badge, label and caption field are child widgets, while the
 * thumbnail and rounded background are painted directly. The fixed positions fit a row 152 high:
 * the picture starts at 16 and is 120 high, leaving 16 below. Typed text passes through
 * captionEdited, which cuts it and reports it through onCaptionChanged.
 */
#include "HandoffBoardCardRow.h"

#include "HandoffBoardCaptionField.h"
#include "HandoffBoardNumberBadge.h"
#include "NamedColor.h"
#include "ZentropeLocalisation.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {
namespace {

const QRectF imageFrame(64, 16, 190, 120);

} // namespace

HandoffBoardCardRow::HandoffBoardCardRow(int number, const HandoffBoardCard& card, QWidget* parent)
    : QWidget(parent), image_(card.capture.image()), numberBadge_(new HandoffBoardNumberBadge(number, this)),
      captionLabel_(new QLabel(L("Optional caption"), this)), captionField_(new HandoffBoardCaptionField(this)) {
    setObjectName(QStringLiteral("handoffBoard.card.%1").arg(number));
    QFont small = captionLabel_->font();
    small.setPixelSize(11);
    captionLabel_->setFont(small);
    QPalette labelPalette = captionLabel_->palette();
    labelPalette.setColor(QPalette::WindowText, namedColor(NamedColor::secondaryLabel));
    captionLabel_->setPalette(labelPalette);
    captionField_->setText(card.caption);
    captionField_->setPlaceholderText(L("What should the recipient notice?"));
    captionField_->setAccessibleName(L("Optional caption"));
    // textEdited fires for the user's edits but not for setText, so putting the cut text back in
    // captionEdited does not call it again.
    QObject::connect(captionField_, &QLineEdit::textEdited, this, [this](const QString& text) { captionEdited(text); });
}

void HandoffBoardCardRow::captionEdited(const QString& text) {
    const QString limited = HandoffBoard::limitedCaption(text);
    // Written back only when something was cut, because setText moves the cursor to the end and
    // clears the undo history.
    if (limited != text) captionField_->setText(limited);
    if (onCaptionChanged) onCaptionChanged(limited);
}

void HandoffBoardCardRow::resizeEvent(QResizeEvent*) {
    const int w = width();
    numberBadge_->setGeometry(16, (height() - 34) / 2, 34, 34);
    // The width leaves 20 free at the right edge (274 + 20 = 294), and max keeps it from going
    // negative in a narrow row.
    captionLabel_->setGeometry(274, 35, std::max(0, w - 294), 16);
    captionField_->setGeometry(270, 56, std::max(0, w - 290), 26);
}

void HandoffBoardCardRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(namedColor(NamedColor::separator), 1));
    painter.setBrush(namedColor(NamedColor::controlBackground));
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays crisp and
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    QPainterPath clip;
    clip.addRoundedRect(imageFrame, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(imageFrame, QColor(0, 0, 0, 20));
    if (image_ && !image_->isNull()) {
        // Fits the whole image in the frame, enlarging small ones too: 1920 × 1080 becomes 190 ×
        // 106.875, centred with the grey fill showing above and below.
        const QSizeF fitted = QSizeF(image_->size()).scaled(imageFrame.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(imageFrame.center());
        painter.drawImage(target, *image_);
    }
    painter.restore();
}

} // namespace zentrope
