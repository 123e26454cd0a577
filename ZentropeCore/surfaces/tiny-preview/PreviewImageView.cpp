/*
 * Paints the capture inside a rounded frame and turns a long enough left-button drag into a file
 * drag of pngData. A press stores dragOrigin_, moves measure from it, and hasStartedDrag_ holds
 * further moves back until the next press or release. Painting and the drag's preview both size
 * the image through aspectFit. The hint pill follows the pointer's entering and leaving and goes
 * away once a drag starts.
 */
#include "PreviewImageView.h"

#include "Appearance.h"

#include "CaptureFileDrag.h"
#include "NamedColor.h"
#include "ZentropeLocalisation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentrope {

namespace {

constexpr double kImageCornerRadius = 10;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Scales by the smaller ratio and centres the result, enlarging small images too: 40 × 30 into 320
// × 160 takes min(8, 5.33), giving about 213 × 160 at x = 53.3. An empty size returns the whole
// target, which avoids dividing by zero.
QRectF aspectFit(QSizeF size, const QRectF& into) {
    if (size.width() <= 0 || size.height() <= 0) return into;
    const double scale = std::min(into.width() / size.width(), into.height() / size.height());
    const QSizeF fitted = size * scale;
    return {into.center().x() - fitted.width() / 2, into.center().y() - fitted.height() / 2, fitted.width(), fitted.height()};
}

} // namespace

PreviewImageView::PreviewImageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);
    // Colours are resolved when painting; a change of appearance repaints.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
}

void PreviewImageView::setImage(ImageRef image) {
    image_ = std::move(image);
    update();
}

void PreviewImageView::copy() {
    if (onCopy) onCopy();
}

QRectF PreviewImageView::imageRect() const {
    return image_ ? aspectFit(QSizeF(image_->size()), QRectF(rect())) : QRectF();
}

void PreviewImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset puts the outline, 1 wide, wholly inside the widget instead of cutting
    // its outer half off.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bounds, kImageCornerRadius, kImageCornerRadius);
    const QColor label = namedColor(NamedColor::label);
    painter.fillPath(path, withAlpha(label, 0.06));
    // The clip rounds the image's corners. It is undone before the outline is drawn, since it
    // would cut away the outline's outer half.
    painter.save();
    painter.setClipPath(path);
    if (image_) painter.drawImage(imageRect(), *image_);
    painter.restore();
    painter.setPen(QPen(withAlpha(label, 0.12), 1));
    painter.drawPath(path);
    if (!dragHintVisible_) return;
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const QString text = L("Drag into any app");
    // The text gets 10 on either side, and the pill stays 8 clear of the edges: a text 100 wide
    // makes a pill of 120, and a view 320 wide allows at most 304.
    const double hintWidth = std::min(painter.fontMetrics().horizontalAdvance(text) + 20.0, width() - 16.0);
    const QRectF hint(width() / 2.0 - hintWidth / 2, height() - 8 - 22, hintWidth, 22);
    QPainterPath pill;
    pill.addRoundedRect(hint, 11, 11);
    painter.fillPath(pill, QColor::fromRgbF(0, 0, 0, 0.68f));
    painter.setPen(Qt::white);
    painter.drawText(hint.adjusted(10, 0, -10, 0), Qt::AlignCenter, text);
}

void PreviewImageView::setDragHintVisible(bool visible) {
    dragHintVisible_ = visible;
    update();
}

// The hint is shown just when there is a PNG to drag.
void PreviewImageView::enterEvent(QEnterEvent*) { setDragHintVisible(pngData.has_value()); }

void PreviewImageView::leaveEvent(QEvent*) { setDragHintVisible(false); }

void PreviewImageView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    window()->activateWindow();
    setFocus(Qt::MouseFocusReason);
    dragOrigin_ = event->position();
    hasStartedDrag_ = false;
}

void PreviewImageView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!dragOrigin_ || hasStartedDrag_ || !pngData) return;
    const QPointF delta = event->position() - *dragOrigin_;
    // Straight-line distance from the press: (3, 3) is about 4.24 and starts the drag, 3.9 along
    // one axis does not.
    if (std::hypot(delta.x(), delta.y()) < dragThreshold) return;
    // Set before mayDrag is asked, so a refusal is not asked again during the same press and later
    // moves cannot start a second drag.
    hasStartedDrag_ = true;
    setDragHintVisible(false);
    if (mayDrag && !mayDrag()) return;
    QPixmap preview;
    if (image_) {
        // The drag's picture is fitted with a margin of 12, so it is a little smaller than the
        // image on screen: a 40 × 30 capture in a 320 × 160 view becomes about 181 × 136.
        const QRectF frame = aspectFit(QSizeF(image_->size()), QRectF(rect()).adjusted(12, 12, -12, -12));
        preview = QPixmap::fromImage(image_->scaled(frame.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The pointer holds the picture by its centre; without an image the preview is null and the
    // point is (0, 0).
    const std::optional<platform::DragOperation> operation =
        CaptureFileDrag::run(this, *pngData, preview, QPoint(preview.width() / 2, preview.height() / 2));
    // A drag with no result, or one that completed() rejects, is not reported.
    if (operation && CaptureFileDrag::completed(*operation) && onDragCompleted) onDragCompleted();
}

void PreviewImageView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    dragOrigin_.reset();
    hasStartedDrag_ = false;
}

} // namespace zentrope
