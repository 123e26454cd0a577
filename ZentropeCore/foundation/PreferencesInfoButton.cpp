/*
 * Draws the info symbol and shows its explanation in a popup. A click reaches toggleInfo(), which
 * either closes the visible popover or builds, sizes, places and shows a new one. The popover is a
 * child of the button but deletes itself on closing, which clears the button's guarded pointer to
 * it.
 */
#include "PreferencesInfoButton.h"

#include "ZentropeLocalisation.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

constexpr int kPopoverGap = 4;

// A transient popup: any click outside closes it. A click on its own button closes it without
// reaching the button, which would otherwise open it again at once.
class InfoPopover final : public QFrame {
public:
    InfoPopover(const QString& info, PreferencesInfoButton* button) : QFrame(button, Qt::Popup), button_(button) {
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
        auto* label = new QLabel(info);
        label->setWordWrap(true);
        label->setFixedWidth(PreferencesInfoButton::popoverWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->addWidget(label);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint global = event->globalPosition().toPoint();
        // Must be set before the base handler, which closes the popup on an outside press. Presses
        // elsewhere outside keep the default replay to whatever lies beneath.
        if (!rect().contains(event->position().toPoint()) && button_ &&
            button_->rect().contains(button_->mapFromGlobal(global)))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }

private:
    QPointer<PreferencesInfoButton> button_;
};

// Above the button, centred on it; below when the screen has no room above.
QPoint popoverPosition(const QWidget* button, QSize size) {
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    // With the button's top at 100 and a popover 60 high, y is 100 - 4 - 60 = 36. If the screen's
    // usable area starts at 40, it moves below the button instead.
    QPoint position(anchor.center().x() - size.width() / 2, anchor.top() - kPopoverGap - size.height());
    const QScreen* screen = button->screen();
    if (!screen) return position;
    const QRect available = screen->availableGeometry();
    if (position.y() < available.top()) position.setY(anchor.bottom() + 1 + kPopoverGap);
    // The inner max keeps the upper bound from falling under the lower one when the popover is
    // wider than the screen, which std::clamp does not allow; it then starts at the left edge.
    position.setX(std::clamp(position.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    return position;
}

} // namespace

PreferencesInfoButton::PreferencesInfoButton(const QString& info, const QString& about, QWidget* parent)
    : QAbstractButton(parent), info_(info), symbol_(SymbolImage::named(QStringLiteral("info.circle"))) {
    setToolTip(info);
    setAccessibleDescription(info);
    setAccessibleName(LF("About %1$@", about));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { toggleInfo(); });
}

QSize PreferencesInfoButton::sizeHint() const {
    const QSizeF size = SymbolImage::size(symbolPointSize);
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void PreferencesInfoButton::toggleInfo() {
    // A closed popover can linger until its deferred deletion, so a non-null pointer alone does
    // not mean it is open.
    if (popover_ && popover_->isVisible()) {
        popover_->close();
        return;
    }
    auto* popover = new InfoPopover(info_, this);
    popover_ = popover;
    // Sized before moving, because the position is worked out from the final height and width.
    popover->adjustSize();
    popover->move(popoverPosition(this, popover->size()));
    popover->show();
}

void PreferencesInfoButton::paintEvent(QPaintEvent*) {
    // Without the symbol nothing is painted, yet the button keeps its size and still responds to
    // clicks.
    if (!symbol_) return;
    QPainter painter(this);
    const QPixmap pixmap = symbol_->pixmap(symbolPointSize, palette().color(QPalette::PlaceholderText), devicePixelRatioF());
    // Centring uses the size in widget units; on a high-density screen the pixmap has more pixels
    // than that.
    const QSizeF size = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), pixmap);
}

} // namespace zentrope
