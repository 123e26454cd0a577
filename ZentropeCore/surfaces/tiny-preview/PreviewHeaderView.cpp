/*
 * Places a close button at the left, a painted grip in the centre and the size text at the right,
 * with a hidden mark beside the button for unscanned captures. No layout is used: resizeEvent sets
 * each child's geometry, and the setters call it again when a text or its visibility changes. The
 * mouse handlers share pressedAt_: a press fills it, a move passes it to beginMoveOnceDragged and
 * a release empties it.
 */
#include "PreviewHeaderView.h"

#include "Appearance.h"
#include "ChromeButton.h"
#include "NamedColor.h"
#include "PreviewMoveOnDrag.h"
#include "ZentropeLocalisation.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {

PreviewHeaderView::PreviewHeaderView(QWidget* parent)
    : QWidget(parent), closeButton_(new ChromeButton(QStringLiteral("xmark"), L("Close preview"), 11, this)),
      sizeLabel_(new QLabel(this)), unscannedLabel_(new QLabel(L("Not scanned"), this)) {
    const QString help = LF("%1$@ (%2$@)", L("Close Preview"), QStringLiteral("Esc"));
    closeButton_->setToolTip(help);
    closeButton_->setAccessibleDescription(help);
    // A click on the button leaves the keyboard where it was.
    closeButton_->setFocusPolicy(Qt::NoFocus);
    // onClose is read at the click, so it may be set or replaced after construction; unset, the
    // click does nothing.
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    QFont font = sizeLabel_->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    sizeLabel_->setFont(font);
    sizeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // sizeLabel_ already has its own copy of the font, so these changes reach the other label
    // alone.
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    unscannedLabel_->setFont(font);
    unscannedLabel_->setToolTip(L("Auto Redact could not scan this capture. Copy, drag, pin and save ask first."));
    unscannedLabel_->hide();
    updateAppearance();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { updateAppearance(); });
}

// The labels' palettes store resolved colours and must be filled again on each change; the grip
// looks its colour up while painting, so update() is enough for it.
void PreviewHeaderView::updateAppearance() {
    QPalette palette = sizeLabel_->palette();
    palette.setColor(QPalette::WindowText, namedColor(NamedColor::secondaryLabel));
    sizeLabel_->setPalette(palette);
    palette.setColor(QPalette::WindowText, namedColor(NamedColor::systemOrange));
    unscannedLabel_->setPalette(palette);
    update();
}

void PreviewHeaderView::setPixelSize(QSizeF size) {
    sizeLabel_->setText(QString::number(static_cast<long long>(size.width())) + QStringLiteral(" × ") +
                        QString::number(static_cast<long long>(size.height())));
    // A new text alters the label's size hint without resizing the header, so the placing is run
    // by hand. Null is fine because the handler ignores its argument.
    resizeEvent(nullptr);
}

QString PreviewHeaderView::sizeText() const { return sizeLabel_->text(); }

void PreviewHeaderView::setUnscanned(bool unscanned) {
    unscannedLabel_->setVisible(unscanned);
    resizeEvent(nullptr);
}

// isHidden() reads the label's own flag, so the answer holds even while the header is not on
// screen.
bool PreviewHeaderView::isMarkedUnscanned() const { return !unscannedLabel_->isHidden(); }

// In a header 340 wide and 34 high the grip starts at (152, 14.5).
QRectF PreviewHeaderView::gripFrame() const { return {width() / 2.0 - 18, height() / 2.0 - 2.5, 36, 5}; }

void PreviewHeaderView::resizeEvent(QResizeEvent*) {
    closeButton_->setGeometry(8, height() / 2 - 11, 22, 22);
    const QSize label = sizeLabel_->sizeHint();
    sizeLabel_->setGeometry(width() - 12 - label.width(), (height() - label.height()) / 2, label.width(), label.height());
    // Left of the grip, clear of the close button.
    const QSize mark = unscannedLabel_->sizeHint();
    unscannedLabel_->setGeometry(38, (height() - mark.height()) / 2, mark.width(), mark.height());
}

void PreviewHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath grip;
    grip.addRoundedRect(gripFrame(), 2.5, 2.5);
    painter.fillPath(grip, namedColor(NamedColor::tertiaryLabel));
}

void PreviewHeaderView::mousePressEvent(QMouseEvent* event) {
    // Other buttons leave pressedAt_ empty, so they cannot start a move.
    if (event->button() != Qt::LeftButton) return;
    // A press on the header gives the preview the keyboard as one on the image does.
    window()->activateWindow();
    window()->setFocus(Qt::MouseFocusReason);
    // Kept in global coordinates, which beginMoveOnceDragged compares with.
    pressedAt_ = event->globalPosition();
}

void PreviewHeaderView::mouseMoveEvent(QMouseEvent* event) { beginMoveOnceDragged(*this, pressedAt_, *event); }

void PreviewHeaderView::mouseReleaseEvent(QMouseEvent*) { pressedAt_.reset(); }

} // namespace zentrope
