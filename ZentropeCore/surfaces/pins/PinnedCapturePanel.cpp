#include "PinnedCapturePanel.h"

#include "PinnedCaptureView.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace zentrope {

namespace {

constexpr double kResizeMargin = 6;

// Without a compositing manager transparent pixels show black: the window is cut to its shape.
QRegion roundedRegion(QSize size, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

PinnedCapturePanel::PinnedCapturePanel(PinnedCaptureView* content, QSize initialSize)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content),
      aspect_(initialSize.height() > 0 ? double(initialSize.width()) / initialSize.height() : 1) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(L("Pinned capture"));
    setAccessibleName(L("Pinned capture"));
    setMinimumSize(minimumWidth, minimumHeight);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    resize(initialSize);
    winId();
    platform::Windows& windows = platform::Windows::current();
    windows.makeFloating(windowHandle());
    connect(&windows, &platform::Windows::compositingChanged, this, [this] { updateShape(); });
    updateShape();
}

void PinnedCapturePanel::updateShape() {
    if (platform::Windows::current().compositingManagerRuns()) clearMask();
    else setMask(roundedRegion(size(), cornerRadius));
}

void PinnedCapturePanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_W) {
            close();
            return;
        }
        if (event->key() == Qt::Key_C) {
            if (onCopyCommand) onCopyCommand();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PinnedCapturePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window manager resizes freely; the pin keeps its first aspect, led by the width.
    const int wanted = static_cast<int>(std::lround(width() / aspect_));
    if (std::abs(wanted - height()) > 1 && wanted >= minimumHeight) resize(width(), wanted);
    updateShape();
}

void PinnedCapturePanel::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (onClose) onClose();
}

Qt::Edges PinnedCapturePanel::edgesAt(QPointF point) const {
    Qt::Edges edges;
    if (point.x() < kResizeMargin) edges |= Qt::LeftEdge;
    if (point.x() > width() - kResizeMargin) edges |= Qt::RightEdge;
    if (point.y() < kResizeMargin) edges |= Qt::TopEdge;
    if (point.y() > height() - kResizeMargin) edges |= Qt::BottomEdge;
    return edges;
}

void PinnedCapturePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Qt::Edges edges = edgesAt(event->position());
    if (edges) platform::Windows::current().beginResize(windowHandle(), edges);
    else platform::Windows::current().beginMove(windowHandle());
}

void PinnedCapturePanel::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position());
    if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge)))
        setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
                                                                                                    : Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge)) setCursor(Qt::SizeHorCursor);
    else if (edges) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
}

} // namespace zentrope
