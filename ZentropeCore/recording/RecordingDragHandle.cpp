/*
 * Draws a small handle and starts a file drag from it. A left press arms the handle, and the first
 * move after it disarms it, asks fileURL for a path and runs the drag. Whether dragging is allowed
 * is kept in a flag of its own, apart from the widget's enabled state, and shown through an
 * opacity effect.
 */
#include "RecordingDragHandle.h"

#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace zentrope {

RecordingDragHandle::RecordingDragHandle(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(this);
    if (auto symbol = SymbolImage::named(QStringLiteral("film")))
        icon->setPixmap(symbol->pixmap(14, palette().color(QPalette::WindowText), devicePixelRatioF()));
    auto* label = new QLabel(L("Drag into any app"), this);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    // A secondary text, darker than a placeholder's grey, which reads as disabled.
    QPalette secondary = label->palette();
    QColor text = secondary.color(QPalette::WindowText);
    text.setAlphaF(0.75);
    secondary.setColor(QPalette::WindowText, text);
    label->setPalette(secondary);
    layout->addWidget(icon);
    layout->addWidget(label);
    setFixedHeight(24);
    setAccessibleName(L("Drag into any app"));
    setCursor(Qt::OpenHandCursor);
    // The effect starts at an opacity of 0.7, which reads as disabled.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    // Must come after setGraphicsEffect(), because setEnabledForDrag() uses the effect without a
    // null check.
    setEnabledForDrag(true);
}

void RecordingDragHandle::setEnabledForDrag(bool enabled) {
    enabled_ = enabled;
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(enabled ? 1.0 : 0.4);
}

// Pressing another button disarms the handle.
void RecordingDragHandle::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void RecordingDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // Cleared before the checks and the blocking exec(), so one press starts at most one drag, and
    // enabling the handle during a press that was already refused starts none.
    pressed_ = false;
    if (!enabled_ || !fileURL) return;
    const std::optional<QString> file = fileURL();
    if (!file) return;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(*file)});
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt disposes of the drag itself.
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction);
}

void RecordingDragHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel line on whole pixels, keeping it sharp and inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace zentrope
