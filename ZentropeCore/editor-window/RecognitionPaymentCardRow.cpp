/*
 * Draws one payment card and hands its image out by copy, save or drag, with showsFullNumber_ as
 * the one state that all of them read. Toggling the checkbox updates that flag, redraws the
 * preview and then tells the owner. Copy and save pass the owner the card and a masked flag, which
 * is the flag's inverse, while a drag renders its PNG here on demand. So whatever leaves the row
 * is masked exactly when the preview is.
 */
#include "RecognitionPaymentCardRow.h"

#include "ChromeButton.h"
#include "EditorDragButton.h"
#include "PaymentCardRenderer.h"
#include "RecognitionPanelStyle.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace zentrope {

// The card drawing on a dark rounded ground, scaled to fit and centred.
class RecognitionPaymentCardRow::Preview final : public QWidget {
public:
    explicit Preview(QWidget* parent) : QWidget(parent) {}

    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        // Set before the fill, so that both the ground and the card drawing are cut to the rounded
        // corners.
        painter.setClipPath(clip);
        painter.fillRect(rect(), QColor::fromRgbF(0.08f, 0.08f, 0.08f));
        if (image.isNull()) return;
        // The smaller of the two ratios wins: a 1000×500 image in a 336×174 view becomes 336×168,
        // with 3 left free above and below.
        QSizeF size = QSizeF(image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) * 0.5, (height() - size.height()) * 0.5), size);
        painter.drawImage(target, image);
    }
};

RecognitionPaymentCardRow::RecognitionPaymentCardRow(const PaymentCard& card, QWidget* parent)
    : RecognitionCardView(parent, rowHeight), card_(card), imageView_(new Preview(this)),
      showFullNumberButton_(new QCheckBox(L("Show full number"), this)),
      copyButton_(new ChromeButton(QStringLiteral("doc.on.doc"), L("Copy payment card image"), 13, this)),
      saveButton_(new ChromeButton(QStringLiteral("square.and.arrow.down"), L("Save payment card image"), 13, this)),
      dragButton_(new EditorDragButton(QStringLiteral("hand.draw"), L("Drag payment card image"), 13, this)) {
    imageView_->setToolTip(L("Payment card preview"));
    imageView_->setAccessibleName(L("Payment card preview"));
    showFullNumberButton_->setFont(RecognitionPanelStyle::font(11));
    showFullNumberButton_->setAccessibleName(L("Show full payment card number"));
    QPointer<RecognitionPaymentCardRow> row(this);
    connect(showFullNumberButton_, &QCheckBox::toggled, this, [row] {
        if (row) row->showFullNumberChanged();
    });
    connect(copyButton_, &QAbstractButton::clicked, this, [row] {
        if (row) row->copyClicked();
    });
    connect(saveButton_, &QAbstractButton::clicked, this, [row] {
        if (row) row->saveClicked();
    });
    // Runs when the button asks for data, so the masking and mayDrag's answer are those of that
    // moment. The function can be copied out of the button and outlive the row, hence the guarded
    // pointer; a gone row or a refusal gives nullopt.
    dragButton_->pngDataProvider = [row]() -> std::optional<QByteArray> {
        if (!row || (row->mayDrag && !row->mayDrag())) return std::nullopt;
        return PaymentCardRenderer::pngData(row->card_, !row->showsFullNumber_);
    };
    dragButton_->onDragCompleted = [row] {
        if (row && row->onDragCompleted) row->onDragCompleted(row->card_, !row->showsFullNumber_);
    };
    drawPreview();
}

// These two are defined here because the header only declares Preview: reading its image and
// converting it to QWidget* need the full class.
const QImage& RecognitionPaymentCardRow::previewImage() const { return imageView_->image; }
QWidget* RecognitionPaymentCardRow::imageView() const { return imageView_; }

void RecognitionPaymentCardRow::drawPreview() {
    const ImageRef image = PaymentCardRenderer::render(card_, !showsFullNumber_);
    // A failed render clears the old image, so a stale card never stays on view; paintEvent then
    // leaves just the dark ground.
    imageView_->image = image ? *image : QImage();
    imageView_->update();
}

void RecognitionPaymentCardRow::showFullNumberChanged() {
    // The flag must change before the redraw and the callback, since drawPreview() reads it, as
    // would any copy or save the callback starts.
    showsFullNumber_ = showFullNumberButton_->isChecked();
    drawPreview();
    if (onRevealChanged) onRevealChanged(card_, showsFullNumber_);
}

void RecognitionPaymentCardRow::copyClicked() {
    if (onCopyImage) onCopyImage(card_, !showsFullNumber_);
}

void RecognitionPaymentCardRow::saveClicked() {
    if (onSaveImage) onSaveImage(card_, !showsFullNumber_);
}

void RecognitionPaymentCardRow::resizeEvent(QResizeEvent* event) {
    RecognitionCardView::resizeEvent(event);
    const double w = width();
    const double h = height();
    using RecognitionPanelStyle::place;
    // At 360×222 this gives a 336×174 preview, 10 below the top edge.
    place(imageView_, Rect(12, 38, std::max(0.0, w - 24), std::max(100.0, h - 48)));
    // A translation longer than 142 points takes the room up to the buttons.
    const double checkboxWidth =
        std::clamp(double(showFullNumberButton_->sizeHint().width()), 142.0, std::max(142.0, w - 98 - 8 - 12));
    // At width 360 the checkbox may grow from 142 to 242, ending 8 before the copy button at 262.
    // The inner maximum keeps the upper bound from dropping under 142 in a narrow row, as
    // std::clamp requires low <= high.
    place(showFullNumberButton_, Rect(12, 8, checkboxWidth, 28));
    place(copyButton_, Rect(w - 98, 10, 24, 24));
    place(saveButton_, Rect(w - 68, 10, 24, 24));
    place(dragButton_, Rect(w - 38, 10, 24, 24));
}

} // namespace zentrope
