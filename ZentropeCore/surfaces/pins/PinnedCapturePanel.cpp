/*
 * Hosts a pin's view in a frameless top-level window and keeps the width-to-height ratio the
 * window was built with. A left press is only remembered; the first move far enough from it hands
 * the window to the window manager, as a resize if the press was at an edge and as a move
 * otherwise. Sizes that come back pass through the resize handler, which corrects them to the
 * ratio and refreshes the window's shape. The close keys go through the ordinary close event,
 * which is where the owner is told.
 */
#include "PinnedCapturePanel.h"

#include "PinnedCaptureGeometry.h"
#include "PinnedCaptureView.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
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
    // The curves are flattened to a polygon with whole-pixel points, because a QRegion has no
    // partly covered pixels.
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
    // Rounded up so that the whole-pixel minimum never falls below the computed one.
    const Size minimum = PinnedCaptureGeometry::minimumSize({double(initialSize.width()), double(initialSize.height())});
    setMinimumSize(int(std::ceil(minimum.width)), int(std::ceil(minimum.height)));
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    resize(initialSize);
    // Asking for the id creates the native window. Until then windowHandle() is null and there
    // would be nothing to make floating.
    winId();
    platform::Windows& windows = platform::Windows::current();
    windows.makeFloating(windowHandle());
    // With this as context the connection ends with the panel.
    connect(&windows, &platform::Windows::compositingChanged, this, [this] { updateShape(); });
    updateShape();
}

void PinnedCapturePanel::updateShape() {
    // A mask has a fixed size, so this must run again after each resize as well as when
    // compositing starts or stops.
    if (platform::Windows::current().compositingManagerRuns()) clearMask();
    else setMask(roundedRegion(size(), cornerRadius));
}

void PinnedCapturePanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Ctrl is tested as one bit, so Ctrl+Shift+W closes too. Ctrl+C is consumed even when no copy
    // handler is set.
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
    // Where the window manager ignores the aspect hint the pin keeps its first aspect itself,
    // led by the side the user dragged: a top or bottom edge moves the height.
    const QSize old = event->oldSize();
    // On a tie, or when there is no valid old size, the width leads.
    const bool heightLeads = old.isValid() && std::abs(height() - old.height()) > std::abs(width() - old.width());
    QSize wanted = heightLeads ? QSize(int(std::lround(height() * aspect_)), height())
                               : QSize(width(), int(std::lround(width() / aspect_)));
    if (wanted.width() < minimumSize().width() || wanted.height() < minimumSize().height()) wanted = minimumSize();
    // The resize raises another resize event, and the one-pixel tolerance keeps rounding from
    // repeating that endlessly. At aspect 2, going from 200 × 100 to 300 × 100 wants 300 × 150;
    // the nested event then sees only the height change, wants 300 × 150 again and stops.
    if (std::abs(wanted.width() - width()) > 1 || std::abs(wanted.height() - height()) > 1) resize(wanted);
    // The ratio goes out as whole numbers to three decimals: aspect 2 becomes 2000 : 1000.
    platform::Windows::current().keepAspect(windowHandle(), QSize(int(std::lround(aspect_ * 1000)), 1000));
    updateShape();
}

void PinnedCapturePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt writes the window's size hints afresh as it maps it, after this event.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to the panel, so nothing runs if the panel is deleted first.
        platform::Windows::current().keepAspect(windowHandle(), QSize(int(std::lround(aspect_ * 1000)), 1000));
    });
}

void PinnedCapturePanel::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (onClose) onClose();
}

// Both comparisons are strict: at a width of 200, x below 6 is left and x above 194 is right. A
// corner yields two flags, the middle none.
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
    // The position is global so that it stays comparable if the window moves. The edges are fixed
    // here, because the pointer may have left the margin by the time the drag begins.
    press_ = Press{event->globalPosition(), edgesAt(event->position())};
}

void PinnedCapturePanel::mouseReleaseEvent(QMouseEvent*) { press_.reset(); }

void PinnedCapturePanel::mouseMoveEvent(QMouseEvent* event) {
    // The window manager moves or resizes the pin only once the pointer is dragged: begun on a
    // mere click it would wait for a release that already came, holding pointer and keyboard.
    if (press_ && (event->buttons() & Qt::LeftButton)) {
        if ((event->globalPosition() - press_->at).manhattanLength() < QApplication::startDragDistance()) return;
        const Qt::Edges pressed = press_->edges;
        // Cleared before the hand-over, so later moves of the same press do not begin a second
        // drag.
        press_.reset();
        if (pressed) platform::Windows::current().beginResize(windowHandle(), pressed);
        else platform::Windows::current().beginMove(windowHandle());
        return;
    }
    const Qt::Edges edges = edgesAt(event->position());
    if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge)))
        setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
                                                                                                    : Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge)) setCursor(Qt::SizeHorCursor);
    else if (edges) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
}

} // namespace zentrope
