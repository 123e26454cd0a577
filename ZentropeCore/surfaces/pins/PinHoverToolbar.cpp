/*
 * Lays out, paints and fades a small row of buttons over a container. A call to fit picks the
 * items for the width, sets the frame, then places the children; the container is remembered so
 * that a changed opacity text can repeat the layout. Revealing fades in at once, while hiding
 * waits on a timer first, and both share one opacity effect and one running animation. Button
 * clicks are passed on to callbacks that the owner may set or leave empty.
 */
#include "PinHoverToolbar.h"

#include "Appearance.h"
#include "NamedColor.h"
#include "PinCloseDot.h"
#include "PinDragHandle.h"
#include "PinToolbarButton.h"
#include "SurfaceAnimation.h"
#include "ZentropeLocalisation.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace zentrope {

namespace {

// Close is missing on purpose: items() removes only what is listed here, so its result is never
// empty.
constexpr PinHoverToolbar::Item dropOrder[] = {PinHoverToolbar::Item::opacity, PinHoverToolbar::Item::drag,
                                               PinHoverToolbar::Item::edit, PinHoverToolbar::Item::copy};
constexpr PinHoverToolbar::Item allItems[] = {PinHoverToolbar::Item::close, PinHoverToolbar::Item::copy,
                                              PinHoverToolbar::Item::edit, PinHoverToolbar::Item::drag,
                                              PinHoverToolbar::Item::opacity};

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

double PinHoverToolbar::width(Item item, bool showsOpacityText) {
    if (item == Item::close) return 22;
    if (item == Item::opacity && showsOpacityText) return 50;
    return 28;
}

// 47 is 7 before the dot, 22 for it, 11 after it and 7 at the right end; items are 2 apart. All
// five without text give 47 + 4 × 28 + 3 × 2 = 165. The dot alone gives 7 + 22 + 7 = 36.
double PinHoverToolbar::contentWidth(std::span<const Item> items, bool showsOpacityText) {
    double sum = 0;
    int count = 0;
    for (Item item : items) {
        if (item == Item::close) continue;
        sum += width(item, showsOpacityText);
        ++count;
    }
    return count == 0 ? 36 : 47 + sum + 2 * (count - 1);
}

// Drops one item at a time until the rest fits. At a width of 164 the full 165 is too wide, so
// opacity goes and 135 remains. When even the dot's 36 does not fit, it is returned all the same
// and fit() cuts the frame down.
std::vector<PinHoverToolbar::Item> PinHoverToolbar::items(double fittingWidth, bool showsOpacityText) {
    std::vector<Item> set(std::begin(allItems), std::end(allItems));
    for (Item drop : dropOrder) {
        if (contentWidth(set, showsOpacityText) <= fittingWidth) break;
        std::erase(set, drop);
    }
    return set;
}

PinHoverToolbar::PinHoverToolbar(QWidget* parent)
    : QWidget(parent), closeButton_(new PinCloseDot(this)),
      copyButton_(new PinToolbarButton(QStringLiteral("doc.on.doc"), L("Copy"), this)),
      editButton_(new PinToolbarButton(QStringLiteral("pencil.tip"), L("Edit"), this)),
      dragHandle_(new PinDragHandle(this)),
      opacityButton_(new PinToolbarButton(QStringLiteral("circle.lefthalf.filled"), L("Opacity"), this)),
      fade_(new QGraphicsOpacityEffect(this)), hideTimer_(new QTimer(this)),
      visibleItems_(std::begin(allItems), std::end(allItems)) {
    copyButton_->setObjectName(QStringLiteral("pin.copy"));
    editButton_->setObjectName(QStringLiteral("pin.edit"));
    opacityButton_->setObjectName(QStringLiteral("pin.opacity"));
    fade_->setOpacity(0);
    setGraphicsEffect(fade_);
    hide();
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, [this] { fadeOut(); });
    // The callback is looked up at click time, so it can be set or replaced after construction.
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    connect(copyButton_, &QAbstractButton::clicked, this, [this] { if (onCopy) onCopy(); });
    connect(editButton_, &QAbstractButton::clicked, this, [this] { if (onEdit) onEdit(); });
    connect(opacityButton_, &QAbstractButton::clicked, this, [this] { if (onCycleOpacity) onCycleOpacity(); });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
    // Sets the first label and tooltip; no container is known yet, so nothing is laid out.
    setOpacityPercent(100);
}

QWidget* PinHoverToolbar::view(Item item) const {
    switch (item) {
    case Item::close: return closeButton_;
    case Item::copy: return copyButton_;
    case Item::edit: return editButton_;
    case Item::drag: return dragHandle_;
    case Item::opacity: return opacityButton_;
    }
    return nullptr;
}

void PinHoverToolbar::setDragPNGData(std::function<std::optional<QByteArray>()> provider) {
    dragHandle_->pngDataProvider = std::move(provider);
}

void PinHoverToolbar::fit(const QRectF& container) {
    lastContainer_ = container;
    visibleItems_ = items(container.width() - 2 * inset, showsOpacityText_);
    const double w = std::min(contentWidth(visibleItems_, showsOpacityText_), container.width());
    const double h = std::min(height, container.height());
    // The margin is 10 where there is room and shrinks to what is left otherwise: a container 35
    // high leaves 35 - 30 = 5 above the toolbar. As the size is capped to the container first, the
    // margin never goes negative.
    const double x = container.left() + std::min(container.width() - w, inset);
    const double y = container.top() + std::min(container.height() - h, inset);
    setGeometry(QRectF(x, y, w, h).toRect());
    for (Item item : allItems) view(item)->setVisible(std::ranges::find(visibleItems_, item) != visibleItems_.end());
    // Called by hand because setGeometry sends no resize event when the size stays the same,
    // though the chosen items may have changed. The handler ignores its argument, so null is fine
    // here.
    resizeEvent(nullptr);
    update();
}

void PinHoverToolbar::resizeEvent(QResizeEvent*) {
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    // The left margin is given up when the frame was cut below the content width, which leaves the
    // dot more room.
    double x = bounds.width() >= contentWidth(visibleItems_, showsOpacityText_) ? 7 : 0;
    const double v = std::min(bounds.height() * 0.5, 2.0);
    for (Item item : visibleItems_) {
        if (item == Item::close) {
            // Clipping to the bounds keeps a child from reaching outside a frame that is too small
            // for it.
            view(item)->setGeometry(QRectF(x, 0, 22, bounds.height()).intersected(bounds).toRect());
            // The dot's 22 plus the gap of 11 that contentWidth counts; the two must change
            // together.
            x += 33;
            continue;
        }
        const double w = width(item, showsOpacityText_);
        view(item)->setGeometry(QRectF(x, v, w, bounds.height() - 2 * v).intersected(bounds).toRect());
        x += w + 2;
    }
}

QColor PinHoverToolbar::tintColor() const {
    const bool opaque = platform::Appearance::current().reducesTransparency();
    return withAlpha(namedColor(NamedColor::windowBackground), opaque ? 1.0 : 0.72);
}

void PinHoverToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A quarter point inwards keeps the 0.5-wide outline inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const double radius = std::min(bounds.width(), bounds.height()) * 0.5;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, tintColor());
    painter.setPen(QPen(withAlpha(namedColor(NamedColor::label), 0.16), 0.5));
    painter.drawPath(capsule);
    // One remaining item is always the close dot, as it is never dropped.
    const bool closeAlone = visibleItems_.size() == 1;
    if (!closeAlone) {
        const double x = (bounds.width() >= contentWidth(visibleItems_, showsOpacityText_) ? 7 : 0) + 27;
        painter.fillRect(QRectF(x, QWidget::height() / 2.0 - 7, 1, 14), withAlpha(namedColor(NamedColor::label), 0.18));
    }
}

// An accepted press does not travel on to the parent widget.
void PinHoverToolbar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PinHoverToolbar::setOpacityPercent(int percent) {
    const QString text = QString::number(percent) + QLatin1Char('%');
    showsOpacityText_ = percent < 100;
    opacityButton_->setTitleText(showsOpacityText_ ? text : QString());
    const QString label = L("Opacity") + QLatin1Char(' ') + text;
    opacityButton_->setToolTip(label);
    opacityButton_->setAccessibleName(label);
    // The text widens the opacity button from 28 to 50, so the frame must be worked out again, and
    // on a narrow pin the set of items may change too.
    if (lastContainer_) fit(*lastContainer_);
}

void PinHoverToolbar::animateOpacity(double to, int milliseconds, std::function<void()> done) {
    // An animation stopped before its end does not emit finished, so the done callback of an
    // interrupted fade is dropped.
    if (fadeAnimation_) fadeAnimation_->stop();
    if (milliseconds <= 0) {
        fade_->setOpacity(to);
        if (done) done();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    // Starting from the current opacity lets a fade turn round halfway without a jump.
    animation->setStartValue(fade_->opacity());
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { fade_->setOpacity(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [done = std::move(done)] { if (done) done(); });
    fadeAnimation_ = animation;
    // The animation deletes itself once stopped; fadeAnimation_ is a QPointer and becomes null
    // then, so the next call does not touch a dead object.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinHoverToolbar::setRevealed(bool revealed) {
    isRevealed_ = revealed;
    // Cancels a hide still waiting from an earlier call, or the toolbar would fade out under a
    // pointer that had come back.
    hideTimer_->stop();
    if (revealed) {
        show();
        raise();
        update();
        animateOpacity(1, SurfaceAnimation::milliseconds(0.18));
        return;
    }
    const int delay = SurfaceAnimation::milliseconds(0.3);
    // With no delay the fade starts within this call instead of waiting for the event loop.
    if (delay <= 0) fadeOut();
    else hideTimer_->start(delay);
}

} // namespace zentrope

namespace zentrope {

void PinHoverToolbar::fadeOut() {
    animateOpacity(0, SurfaceAnimation::milliseconds(0.15), [this] {
        // Checked when the fade ends, so a toolbar revealed again is not hidden.
        if (!isRevealed_) hide();
    });
}

} // namespace zentrope
