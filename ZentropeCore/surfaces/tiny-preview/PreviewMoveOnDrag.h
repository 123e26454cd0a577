#pragma once

#include <QPointF>
#include <optional>

class QMouseEvent;
class QWidget;

namespace zentrope {

// Hands the preview to the window manager's move once the pointer pressed on `view` has been
// dragged past the drag distance. Begun on a mere click, the move would wait for a release that
// already came, holding pointer and keyboard meanwhile. `pressedAt` is where the press was; it is
// cleared once the move begins.
void beginMoveOnceDragged(QWidget& view, std::optional<QPointF>& pressedAt, const QMouseEvent& event);

} // namespace zentrope
