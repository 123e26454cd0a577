#pragma once

class QWidget;

namespace zentrope {

// Places a child by a frame given from the bottom-left corner of its container (the layout
// tables' coordinates), in points that may be fractional: each edge is rounded on its own, so
// neighbours that share an edge still meet.
void setBottomLeftFrame(QWidget* view, double containerHeight, double x, double y, double width, double height);

} // namespace zentrope
