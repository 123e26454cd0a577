/*
 * Places the editor's toolbar, content, side panel, zoom bar and find bar by hand, without a
 * QLayout. layoutNow() computes the frames with y upwards and place() converts them to Qt's
 * coordinates. A resize lays out at once, while setNeedsLayout() defers the work to a posted
 * event.
 */
#include "EditorContentView.h"

#include <QEvent>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace zentrope {

EditorContentView::EditorContentView(QWidget* parent) : QWidget(parent) {}

double EditorContentView::sidePanelWidth(double width) {
    const double preferred = std::clamp(width * 0.34, 340.0, 400.0);
    // The last 240 pixels go to the content first: at 1100 the panel gets 374, at 500 it gets 260
    // instead of 340, and at 240 or less nothing.
    return std::min(preferred, std::max(width - 240, 0.0));
}

void EditorContentView::setNeedsLayout() {
    // Several requests before the event arrives share one layout.
    if (layoutPending_) return;
    layoutPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool EditorContentView::event(QEvent* event) {
    // If a resize has already done the layout, the flag is clear and the late event is just passed
    // on.
    if (event->type() == QEvent::LayoutRequest && layoutPending_) layoutNow();
    return QWidget::event(event);
}

void EditorContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutNow();
}

void EditorContentView::place(QWidget* view, const Rect& frame) const {
    // y grows upwards in the frame; Qt's origin is the top left.
    const double top = height() - frame.origin.y - frame.size.height;
    view->setGeometry(QRect(int(std::lround(frame.origin.x)), int(std::lround(top)), int(std::lround(frame.size.width)),
                            int(std::lround(frame.size.height))));
}

void EditorContentView::layoutNow() {
    layoutPending_ = false;
    const double w = width();
    const double h = height();
    const double contentHeight = std::max(h - editorToolbarHeight, 0.0);
    // isHidden() rather than isVisible(), which is false for children until the window itself is
    // shown.
    const bool panelShown = sidePanel && !sidePanel->isHidden();
    const double panelWidth = panelShown ? sidePanelWidth(w) : 0;
    const double contentWidth = std::max(w - panelWidth, 0.0);

    if (toolbarView) place(toolbarView, Rect(0, h - editorToolbarHeight, w, editorToolbarHeight));
    if (contentView) place(contentView, Rect(0, 0, contentWidth, contentHeight));
    if (zoomBar) {
        const QSize size = zoomBar->sizeHint();
        const double x = std::round((contentWidth - size.width()) * 0.5);
        place(zoomBar, Rect(x, 14, size.width(), size.height()));
        zoomBar->raise();
    }
    if (sidePanel) place(sidePanel, Rect(contentWidth, 0, panelWidth, contentHeight));
    if (findBar && !findBar->isHidden()) {
        const QSize size = findBar->sizeHint();
        const double x = std::round(std::max(contentWidth - size.width() - 14, 12.0));
        // Content 300 wide and a bar of 400 give x = 12 and a width of 276, which leaves 12 on
        // both sides.
        const double y = std::round(std::max(contentHeight - size.height() - 12, 0.0));
        const double barWidth = std::min(std::max(contentWidth - 24, 0.0), double(size.width()));
        place(findBar, Rect(x, y, barWidth, size.height()));
        findBar->raise();
    }
}

} // namespace zentrope
