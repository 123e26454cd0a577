#include "PinnedCaptureView.h"

#include "Appearance.h"

#include "PinHoverToolbar.h"
#include "PinnedCapturePanel.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {

PinnedCaptureView::PinnedCaptureView(ImageRef image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), toolbar_(new PinHoverToolbar(this)) {
    setAccessibleName(L("Pinned capture"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // Colours are resolved when painting; a change of appearance repaints.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
}

void PinnedCaptureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without a compositing manager the window's shape cuts the corners; an anti-aliased edge
    // inside it would blend with black.
    if (platform::Windows::current().compositingManagerRuns()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), PinnedCapturePanel::cornerRadius, PinnedCapturePanel::cornerRadius);
        painter.setClipPath(path);
    }
    if (!image_ || image_->isNull()) return;
    // Fitted, never stretched: a window a pixel off the image's aspect leaves a hairline rather
    // than distorting the capture.
    QSizeF fitted = QSizeF(image_->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, *image_);
}

void PinnedCaptureView::resizeEvent(QResizeEvent*) { toolbar_->fit(QRectF(rect())); }

void PinnedCaptureView::enterEvent(QEnterEvent*) { toolbar_->setRevealed(true); }

void PinnedCaptureView::leaveEvent(QEvent*) { toolbar_->setRevealed(false); }

// Presses on the image reach the panel, which moves the window or resizes it at an edge.
void PinnedCaptureView::mousePressEvent(QMouseEvent* event) { event->ignore(); }

void PinnedCaptureView::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }

void PinnedCaptureView::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenuProvider) return;
    QMenu* menu = contextMenuProvider();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace zentrope
