#pragma once

#include "Geometry.h"
#include "ImageRef.h"

namespace zentrope {

// A live preview rendering and the rectangle of canvas pixels it covers; the rectangle may reach
// beyond the canvas, with a negative origin.
struct EditorImagePreview {
    ImageRef image;
    Rect bounds;
};

} // namespace zentrope
