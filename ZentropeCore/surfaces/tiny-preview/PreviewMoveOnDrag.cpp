/*
 * Turns a held left-button drag into a window move, at most once per press.
 */
#include "PreviewMoveOnDrag.h"
#include "Windows.h"
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace zentrope {

void beginMoveOnceDragged(QWidget& view, std::optional<QPointF>& pressedAt, const QMouseEvent& event) {
    if (!pressedAt || !(event.buttons() & Qt::LeftButton)) return;
    // Both axes are added: (6, 5) counts as 11 and passes a distance of 10.
    if ((event.globalPosition() - *pressedAt).manhattanLength() < QApplication::startDragDistance()) return;
    pressedAt.reset();
    if (QWindow* handle = view.window()->windowHandle()) platform::Windows::current().beginMove(handle);
}

} // namespace zentrope
