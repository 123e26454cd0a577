/*
 * Turns mouse positions into global points, which pick the highlighted window from the list; a
 * changed highlight schedules a repaint. Painting dims the view, then cuts out and labels that
 * window or, with none to show, draws a hint. Press and release both refresh the highlight before
 * acting, so a click works without an earlier move, and a shared completion flag lets only the
 * first report through. Window frames stay in global points and are shifted by the screen frame
 * only while painting.
 */
#include "WindowSelectionOverlayView.h"

#include "OverlayPainting.h"
#include "SelectionCursor.h"
#include "ZentropeLocalisation.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zentrope {

using namespace OverlayPainting;

namespace {

const QFont& labelFont() {
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}

const QFont& hintFont() {
    static const QFont font = systemFont(13, QFont::Medium);
    return font;
}

} // namespace

WindowSelectionOverlayView::WindowSelectionOverlayView(std::vector<WindowSelection> windows, QWidget* parent)
    : QWidget(parent), windows_(std::move(windows)) {
    // Strong focus lets the view take key events such as Esc; mouse tracking delivers moves with
    // no button held, which the hover highlight depends on.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(SelectionCursor::camera());
    setAttribute(Qt::WA_TranslucentBackground);
}

Point WindowSelectionOverlayView::globalPoint(const QPointF& widgetPosition) const {
    return OverlayPainting::globalPoint(widgetPosition, height(), screenFrame_);
}

void WindowSelectionOverlayView::updateHighlightedWindow(const Point& globalPoint) {
    std::optional<WindowSelection> found = WindowSelection::frontmost(globalPoint, windows_);
    // Compares whole optionals, so staying in one window or staying outside them all costs no
    // repaint.
    if (found == highlightedWindow_) return;
    highlightedWindow_ = std::move(found);
    update();
}

Rect WindowSelectionOverlayView::labelBox(const Rect& r, const Size& text) {
    // The text gets 7 points of padding on each side, but 6 points stay free at both window edges:
    // a window 50 wide caps a text of 80 at 38, not 94.
    const double width = std::min(std::max(r.width() - 12, 0.0), text.width + 14);
    const double height = text.height + 14;
    // With y up, the top is maxY. In a window 20 high a box of 29 would start at 20 - 29 - 6 =
    // -15, so minY + 6 wins and the box overshoots the top instead.
    return {r.minX() + 6, std::max(r.minY() + 6, r.maxY() - height - 6), width, height};
}

void WindowSelectionOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    dim(painter, bounds(), height(), backdrop_);
    if (!highlightedWindow_) return drawHint(painter);
    Rect frame = highlightedWindow_->frame;
    if (screenFrame_) frame = frame.offsetBy(-screenFrame_->minX(), -screenFrame_->minY());
    const Rect visible = frame.intersected(bounds());
    // A listed window may lie wholly outside this view, which leaves nothing to cut out.
    if (visible.isEmpty()) return drawHint(painter);
    cutOutHighlight(painter, visible, height(), backdrop_);
    drawLabel(painter, highlightedWindow_->label(), visible);
}

void WindowSelectionOverlayView::drawLabel(QPainter& painter, const QString& text, const Rect& rect) const {
    painter.save();
    painter.setFont(labelFont());
    const QFontMetricsF metrics(labelFont());
    const Rect box = labelBox(rect, Size{metrics.horizontalAdvance(text), metrics.height()});
    QPainterPath path;
    path.addRoundedRect(toWidget(box, height()), 6, 6);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.82F));
    painter.setPen(Qt::white);
    drawText(painter, text, {box.minX() + 7, box.minY() + 7}, height());
    painter.restore();
}

void WindowSelectionOverlayView::drawHint(QPainter& painter) const {
    const QString hint = L(QStringLiteral("Move over a window to highlight it  |  Esc to cancel"));
    painter.save();
    painter.setFont(hintFont());
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(hintFont());
    const Rect b = bounds();
    drawText(painter, hint,
             {b.midX() - metrics.horizontalAdvance(hint) / 2, b.midY() - metrics.height() / 2}, height());
    painter.restore();
}

void WindowSelectionOverlayView::reportHighlightedWindow() {
    if (!highlightedWindow_ || didCompleteSelection_) return;
    didCompleteSelection_ = true;
    if (onSelection) onSelection(*highlightedWindow_);
}

void WindowSelectionOverlayView::mouseMoveEvent(QMouseEvent* event) {
    updateHighlightedWindow(globalPoint(event->position()));
}

void WindowSelectionOverlayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    updateHighlightedWindow(globalPoint(event->position()));
    reportHighlightedWindow();
}

void WindowSelectionOverlayView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A press on empty space has done nothing yet, so dragging onto a window before letting go
    // still selects it.
    updateHighlightedWindow(globalPoint(event->position()));
    if (highlightedWindow_) return reportHighlightedWindow();
    if (onCancel) onCancel();
}

void WindowSelectionOverlayView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    if (onCancel) onCancel();
}

} // namespace zentrope
