/*
 * Assembles the preview from its child widgets and passes their events on to callbacks held here.
 * Clicks, shortcuts and drags come up through the children and end in those callbacks; a new
 * capture goes down through updateContent. Hint and link changes, like resizes, run
 * layoutChildren, because both overlays are placed from the image's geometry. The static size
 * calculation uses the same header, footer and inset constants as the layout.
 */
#include "PreviewFrameView.h"

#include "Appearance.h"

#include "ChromeButton.h"
#include "NamedColor.h"
#include "PreviewActionHint.h"
#include "PreviewFooterView.h"
#include "PreviewHeaderView.h"
#include "PreviewImageView.h"
#include "PreviewLinkChip.h"
#include "Windows.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace zentrope {

QSize PreviewFrameView::preferredContentSize(std::optional<QSizeF> imageSize) {
    // An empty image is treated like none, which also keeps the divisions below from dividing by
    // zero.
    if (!imageSize || imageSize->width() <= 0 || imageSize->height() <= 0)
        return {static_cast<int>(minimumWidth), 220};
    const double w = imageSize->width();
    const double h = imageSize->height();
    // Shrinks to fit 320 by 260 and never enlarges. An image of 1000 by 500 gets 0.32, so it is
    // 320 by 160 and the panel 340 by 160 + 34 + 48 = 242.
    const double s = std::min({320 / w, 260 / h, 1.0});
    const double width = w * s + 2 * sideInset < minimumWidth ? minimumWidth : std::round(w * s + 2 * sideInset);
    // Flat images still get 120 of height: 3200 by 400 scales to 40 high, and the panel becomes
    // 202.
    const double height = std::round(std::max(h * s, 120.0) + headerHeight + footerHeight);
    return {static_cast<int>(width), static_cast<int>(height)};
}

PreviewFrameView::PreviewFrameView(QWidget* parent)
    : QWidget(parent), header_(new PreviewHeaderView(this)), image_(new PreviewImageView(this)),
      footer_(new PreviewFooterView(this)), linkChip_(new PreviewLinkChip(this)), actionHint_(new PreviewActionHint(this)) {
    setFocusPolicy(Qt::StrongFocus);
    QPointer<PreviewFrameView> self(this);
    // The returned function looks up the member when it fires, not now, so owners can assign
    // callbacks after construction. An unset callback, or a frame already destroyed, makes it do
    // nothing.
    auto forward = [self](std::function<void()> PreviewFrameView::*callback) {
        return [self, callback] {
            if (self && (*self).*callback) ((*self).*callback)();
        };
    };
    header_->onClose = forward(&PreviewFrameView::onClose);
    footer_->onCopy = forward(&PreviewFrameView::onCopy);
    footer_->onCopyPDF = forward(&PreviewFrameView::onCopyPDF);
    footer_->onSave = forward(&PreviewFrameView::onSave);
    footer_->onPin = forward(&PreviewFrameView::onPin);
    footer_->onEdit = forward(&PreviewFrameView::onEdit);
    footer_->onActionHint = [self](std::optional<QString> text) { if (self) self->showHint(text); };
    image_->onDragCompleted = forward(&PreviewFrameView::onDragCompleted);
    image_->onCopy = forward(&PreviewFrameView::onCopy);
    // Without an owner's mayDrag a drag is allowed; once the frame is gone it is refused.
    image_->mayDrag = [self] { return self && (!self->mayDrag || self->mayDrag()); };
    // Colours are resolved when painting; a change of appearance repaints.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
}

void PreviewFrameView::setOnRunWorkflow(std::function<void(const QUuid&)> callback) {
    footer_->workflowControl().onChoose = std::move(callback);
}

void PreviewFrameView::setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) {
    // Copied here before the move below empties the parameter; showWorkflowPicker uses this copy.
    workflowChoices_ = choices;
    footer_->workflowControl().choices = std::move(choices);
}

void PreviewFrameView::updateContent(ImageRef image, std::optional<QByteArray> pngData, QSizeF pixelSize) {
    footer_->clearHoveredButton();
    // Clearing the hovered button reports nothing by itself, so the hint is hidden explicitly.
    if (footer_->onActionHint) footer_->onActionHint(std::nullopt);
    linkChip_->show({});
    image_->setImage(std::move(image));
    // The image view gets a copy first, since the next line moves the data away.
    image_->pngData = pngData;
    pngData_ = std::move(pngData);
    header_->setPixelSize(pixelSize);
}

void PreviewFrameView::setUnscanned(bool unscanned) { header_->setUnscanned(unscanned); }

QSize PreviewFrameView::preferredContentSize() const {
    const ImageRef& image = image_->image();
    return preferredContentSize(image ? std::optional<QSizeF>(QSizeF(image->size())) : std::nullopt);
}

void PreviewFrameView::showLinks(const std::vector<FoundLink>& links) {
    linkChip_->show(links);
    layoutChildren();
}

void PreviewFrameView::runDefaultWorkflow() { footer_->workflowControl().runDefault(); }

void PreviewFrameView::showWorkflowPicker() {
    RunWorkflowControl& control = footer_->workflowControl();
    // The choices are asked for at every opening, so the picker gets the current ones; without a
    // provider it gets an empty set.
    control.picker().show(workflowChoices_ ? workflowChoices_() : CaptureWorkflowChoices{}, control.button());
}

bool PreviewFrameView::isWorkflowPickerShown() const { return footer_->workflowControl().picker().isShown(); }

bool PreviewFrameView::performKeyEquivalent(const QKeyEvent& event) {
    if (isWorkflowPickerShown()) return false;
    ChromeButton* button = footer_->buttonForKey(event.key(), event.modifiers());
    if (!button) return false;
    // Takes the same path as a mouse click. A disabled button ignores it, yet the key still counts
    // as handled.
    button->click();
    return true;
}

void PreviewFrameView::showHint(const std::optional<QString>& text) {
    // The text must be set before the layout, because fit skips a hidden hint and measures the
    // current text.
    actionHint_->show(text);
    layoutChildren();
}

void PreviewFrameView::resizeEvent(QResizeEvent*) { layoutChildren(); }

void PreviewFrameView::layoutChildren() {
    const int w = width();
    const int h = height();
    header_->setGeometry(0, 0, w, static_cast<int>(headerHeight));
    footer_->setGeometry(0, h - static_cast<int>(footerHeight), w, static_cast<int>(footerHeight));
    // The 20 is the inset of both sides. Sizes are held at zero: a height of 60 less 82 would give
    // -22.
    image_->setGeometry(static_cast<int>(sideInset), static_cast<int>(headerHeight), std::max(0, w - 20),
                        std::max(0, h - static_cast<int>(headerHeight + footerHeight)));
    linkChip_->fit(QRectF(image_->geometry()));
    actionHint_->fit(QRectF(image_->geometry()));
    linkChip_->raise();
    // Raised last, so the hint lies above the link chip where they overlap.
    actionHint_->raise();
}

void PreviewFrameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the centre of the one-pixel outline inside the widget, so its full
    // width is drawn.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // Without a compositing manager the window's shape cuts the corners; the fill must reach
    // its edge, since a half-transparent pixel there would show black.
    if (!platform::Windows::current().compositingManagerRuns()) painter.fillRect(rect(), namedColor(NamedColor::windowBackground));
    painter.fillPath(path, namedColor(NamedColor::windowBackground));
    QColor edge = namedColor(NamedColor::label);
    edge.setAlphaF(0.1f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
}

} // namespace zentrope
