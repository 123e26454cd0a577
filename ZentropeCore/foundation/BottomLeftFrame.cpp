/*
 * Flips a frame measured up from the container's bottom edge into Qt's top-down geometry: in a
 * container 100 high, y 10 and height 20 give top 70 and bottom 90.
 */
#include "BottomLeftFrame.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zentrope {

void setBottomLeftFrame(QWidget* view, double containerHeight, double x, double y, double width, double height) {
    const long left = std::lround(x);
    const long right = std::lround(x + width);
    const long top = std::lround(containerHeight - y - height);
    const long bottom = std::lround(containerHeight - y);
    // A negative width or height ends as zero, never as an inverted rectangle.
    view->setGeometry(int(left), int(top), int(std::max(right - left, 0L)), int(std::max(bottom - top, 0L)));
}

} // namespace zentrope
