#include "EditorColourWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace zentrope {

EditorColourWell::EditorColourWell(QWidget* parent) : QAbstractButton(parent), colour_(Qt::red) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &EditorColourWell::choose);
}

void EditorColourWell::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void EditorColourWell::choose() {
    if (window()->windowType() == Qt::Popup) return chooseInPopover();
    // The desktop's own chooser may live in another process; the Qt one stays on top of the editor.
    const QColor chosen = QColorDialog::getColor(colour_, window(), toolTip(),
                                                 QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
    if (chosen.isValid()) picked(chosen);
}

void EditorColourWell::chooseInPopover() {
    // Any window but another popup takes the pointer from the popover, which closes it at the
    // first click; a popup stacks above it and leaves it open when it closes.
    if (chooser_) return;
    chooser_ = new QColorDialog(colour_, this);
    chooser_->setWindowFlags(Qt::Popup);
    chooser_->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
    chooser_->setAttribute(Qt::WA_DeleteOnClose);
    chooser_->setWindowTitle(toolTip());
    connect(chooser_, &QColorDialog::colorSelected, this, &EditorColourWell::picked);
    chooser_->adjustSize();
    // Beside the popover, so its live preview stays in sight, and on the screen.
    const QRect popover = window()->frameGeometry();
    const QRect screen = window()->screen() ? window()->screen()->availableGeometry() : popover;
    QRect placed(QPoint(popover.right() + 6, popover.top()), chooser_->size());
    if (placed.right() > screen.right()) placed.moveRight(popover.left() - 6);
    placed.moveLeft(std::clamp(placed.left(), screen.left(), std::max(screen.left(), screen.right() - placed.width())));
    placed.moveTop(std::clamp(placed.top(), screen.top(), std::max(screen.top(), screen.bottom() - placed.height())));
    chooser_->move(placed.topLeft());
    chooser_->show();
}

void EditorColourWell::picked(const QColor& colour) {
    if (!colour.isValid()) return;
    setColour(colour);
    if (onChange) onChange(colour);
}

void EditorColourWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outer, 6, 6);
    painter.fillPath(path, palette().color(QPalette::Button));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
    QPainterPath swatch;
    swatch.addRoundedRect(outer.adjusted(4, 4, -4, -4), 4, 4);
    painter.fillPath(swatch, colour_);
    if (isDown()) painter.fillPath(path, QColor(0, 0, 0, 40));
}

} // namespace zentrope
