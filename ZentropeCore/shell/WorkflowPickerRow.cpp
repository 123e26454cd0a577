/*
 * Shows a workflow's name with an optional "Default" label at the right, and paints a rounded fill
 * when highlighted. The full name is kept as the accessible name, while the name label holds
 * whatever fits the width. Highlight and palette changes both go through updateAppearance, which
 * recolours the labels and asks for a repaint.
 */
#include "WorkflowPickerRow.h"

#include "NamedColor.h"
#include "PreferencesForm.h"
#include "ZentropeLocalisation.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zentrope {

namespace {

constexpr int kCornerRadius = 6;
constexpr int kMargin = 8;

} // namespace

WorkflowPickerRow::WorkflowPickerRow(const QUuid& id, const QString& name, bool isDefault, QWidget* parent)
    : QWidget(parent), id_(id), isDefault_(isDefault), nameLabel_(new QLabel(name, this)),
      defaultLabel_(new QLabel(L("Default"), this)) {
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameLabel_->setFont(nameFont);
    // Otherwise a name containing markup, such as "<b>x</b>", would be rendered as rich text.
    nameLabel_->setTextFormat(Qt::PlainText);
    QFont defaultFont = font();
    defaultFont.setPixelSize(11);
    defaultLabel_->setFont(defaultFont);
    defaultLabel_->setVisible(isDefault);
    setAccessibleName(name);
    updateAppearance();
}

// The label's text may be shortened, so it cannot serve as the name.
QString WorkflowPickerRow::name() const { return accessibleName(); }

void WorkflowPickerRow::setHighlighted(bool highlighted) {
    isHighlighted_ = highlighted;
    updateAppearance();
}

void WorkflowPickerRow::updateAppearance() {
    PreferencesForm::setTextColour(nameLabel_, isHighlighted_ ? QColor(Qt::white) : namedColor(NamedColor::label));
    PreferencesForm::setTextColour(defaultLabel_, isHighlighted_ ? QColor::fromRgbF(1, 1, 1, 0.8f) : namedColor(NamedColor::secondaryLabel));
    update();
}

void WorkflowPickerRow::paintEvent(QPaintEvent*) {
    // Without a highlight nothing is painted, and the parent's background shows through.
    if (!isHighlighted_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, namedColor(NamedColor::controlAccent));
}

void WorkflowPickerRow::resizeEvent(QResizeEvent*) {
    // The space is shared out from the right. In a row 248 wide the edge is 240; a "Default" label
    // 40 wide starts at 200, the edge moves to 194 and the name gets 194 - 8 = 186.
    int edge = width() - kMargin;
    if (isDefault_) {
        const QSize size = defaultLabel_->sizeHint();
        defaultLabel_->setGeometry(edge - size.width(), (height() - size.height()) / 2, size.width(), size.height());
        edge -= size.width() + 6;
    }
    const int nameHeight = nameLabel_->sizeHint().height();
    nameLabel_->setGeometry(kMargin, (height() - nameHeight) / 2, std::max(0, edge - kMargin), nameHeight);
    // Tail truncation of a long name.
    nameLabel_->setText(nameLabel_->fontMetrics().elidedText(accessibleName(), Qt::ElideRight, nameLabel_->width()));
}

void WorkflowPickerRow::mousePressEvent(QMouseEvent* event) {
    // The choice is made on press, without waiting for the release.
    if (event->button() != Qt::LeftButton) return;
    if (onChoose) onChoose(id_);
}

void WorkflowPickerRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The label colours are set explicitly, so they have to be worked out again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) updateAppearance();
}

} // namespace zentrope
