#pragma once

#include "Geometry.h"
#include "Screens.h"

#include <QPointF>
#include <QRectF>

namespace zentrope::platform {

// Conversions between Qt's virtual-desktop coordinates (origin at the top left, y down) and
// global points (origin at the bottom left of the main display, y up). `mainGeometry` is the
// main display's Qt geometry.
Rect globalRectFromQt(const QRectF& qtRect, const QRectF& mainGeometry);
QRectF qtRectFromGlobal(const Rect& rect, const QRectF& mainGeometry);
Point globalPointFromQt(const QPointF& qtPoint, const QRectF& mainGeometry);
QPointF qtPointFromGlobal(const Point& point, const QRectF& mainGeometry);

// The same, against the current primary screen (main thread only).
Rect globalRectFromQt(const QRectF& qtRect);
QRectF qtRectFromGlobal(const Rect& rect);
Point globalPointFromQt(const QPointF& qtPoint);
QPointF qtPointFromGlobal(const Point& point);

// A rectangle of the desktop's device pixels (origin at its top left, y down) in Quartz points,
// through the first display whose pixel frame it meets (else the first display).
Rect quartzRectFromPixels(const QRect& pixels, const std::vector<ScreenInfo>& screens);

} // namespace zentrope::platform
