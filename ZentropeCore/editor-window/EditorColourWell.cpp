#include "EditorColourWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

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
    // The desktop's own chooser may live in another process; the Qt one stays on top of the editor.
    const QColor chosen = QColorDialog::getColor(colour_, window(), toolTip(),
                                                 QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid()) return;
    setColour(chosen);
    if (onChange) onChange(chosen);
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
