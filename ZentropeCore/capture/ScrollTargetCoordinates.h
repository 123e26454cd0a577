#pragma once

#include "Geometry.h"
#include "Screens.h"

#include <QPoint>
#include <QRect>

#include <vector>

namespace zentrope {

// Other applications' elements and the pointer come in the desktop's device pixels (origin at
// its top left, y down); the scrolling capture works in Quartz points (origin at the top left of
// the main display, y down). Each conversion goes through the display that holds the place, or
// the first display; without displays pixels and points are the same.
namespace ScrollTargetCoordinates {

Rect quartzRect(const QRect& pixels, const std::vector<platform::ScreenInfo>& screens);
Point quartzPoint(QPoint pixels, const std::vector<platform::ScreenInfo>& screens);
QPoint pixelPoint(Point quartz, const std::vector<platform::ScreenInfo>& screens);

} // namespace ScrollTargetCoordinates

} // namespace zentrope
