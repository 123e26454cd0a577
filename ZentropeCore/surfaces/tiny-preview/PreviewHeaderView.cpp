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
      sizeLabel_(new QLabel(this)) {
    const QString help = LF("%1$@ (%2$@)", L("Close Preview"), QStringLiteral("Esc"));
    closeButton_->setToolTip(help);
    closeButton_->setAccessibleDescription(help);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    QFont font = sizeLabel_->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    sizeLabel_->setFont(font);
    sizeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateAppearance();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { updateAppearance(); });
}

void PreviewHeaderView::updateAppearance() {
    QPalette palette = sizeLabel_->palette();
    palette.setColor(QPalette::WindowText, namedColor(NamedColor::secondaryLabel));
    sizeLabel_->setPalette(palette);
    update();
}

void PreviewHeaderView::setPixelSize(QSizeF size) {
    sizeLabel_->setText(QString::number(static_cast<long long>(size.width())) + QStringLiteral(" × ") +
                        QString::number(static_cast<long long>(size.height())));
    resizeEvent(nullptr);
}

QString PreviewHeaderView::sizeText() const { return sizeLabel_->text(); }

QRectF PreviewHeaderView::gripFrame() const { return {width() / 2.0 - 18, height() / 2.0 - 2.5, 36, 5}; }

void PreviewHeaderView::resizeEvent(QResizeEvent*) {
    closeButton_->setGeometry(8, height() / 2 - 11, 22, 22);
    const QSize label = sizeLabel_->sizeHint();
    sizeLabel_->setGeometry(width() - 12 - label.width(), (height() - label.height()) / 2, label.width(), label.height());
}

void PreviewHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath grip;
    grip.addRoundedRect(gripFrame(), 2.5, 2.5);
    painter.fillPath(grip, namedColor(NamedColor::tertiaryLabel));
}

void PreviewHeaderView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press on the header gives the preview the keyboard as one on the image does.
    window()->activateWindow();
    window()->setFocus(Qt::MouseFocusReason);
    pressedAt_ = event->globalPosition();
}

void PreviewHeaderView::mouseMoveEvent(QMouseEvent* event) { beginMoveOnceDragged(*this, pressedAt_, *event); }

void PreviewHeaderView::mouseReleaseEvent(QMouseEvent*) { pressedAt_.reset(); }

} // namespace zentrope
