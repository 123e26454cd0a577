/*
 * Sets the opacity of the given windows to zero and remembers each earlier value for restore() to
 * put back. The isHiding_ flag pairs the two calls: a second hide() in between would otherwise
 * record 0 as the opacity to return to.
 */
#include "CaptureWindowHider.h"

#include <QGuiApplication>

namespace zentrope {

void CaptureWindowHider::hide(const std::vector<QWindow*>& windows) {
    if (isHiding_) return;
    isHiding_ = true;
    hidden_.clear();
    for (QWindow* window : windows) {
        if (!window) continue;
        // Read before the next line zeroes it. The QPointer turns null if the window is destroyed
        // meanwhile.
        hidden_.push_back({window, window->opacity()});
        window->setOpacity(0);
    }
}

void CaptureWindowHider::restore() {
    if (!isHiding_) return;
    for (const Hidden& entry : hidden_)
        if (entry.window) entry.window->setOpacity(entry.opacity);
    hidden_.clear();
    isHiding_ = false;
}

std::vector<QWindow*> CaptureWindowHider::visibleWindows() {
    std::vector<QWindow*> result;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        const Qt::WindowFlags flags = window->flags();
        if (flags.testFlag(Qt::BypassWindowManagerHint)) continue;
        switch (window->type()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool: result.push_back(window); break;
        default: break;
        }
    }
    return result;
}

} // namespace zentrope
