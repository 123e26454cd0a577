#pragma once

#include "Geometry.h"

#include <QImage>

#include <optional>
#include <vector>

namespace zentrope {

// One display's share of an area capture.
struct CapturedDisplay {
    QImage image; // the pixels of `frame`
    Rect frame;   // global points
    Rect intersection; // the part of the area on this display, global points
};

// The area `rect` (global points) composed from the displays' captures at the largest pixel
// density among them; parts no display covers stay transparent. None when no density can be
// worked out or the image cannot be made.
std::optional<QImage> composeArea(const Rect& rect, const std::vector<CapturedDisplay>& displays);

} // namespace zentrope
