#pragma once

// The arithmetic of the editor's scrollable canvas, in points of the scroll view's document
// (a zoom of 1 shows one image pixel per point). Pure functions; the editor window and canvas
// call them when laying out and centring.

#include "Geometry.h"

namespace zentrope {

namespace EditorCanvasLayout {
// At least the visible area in each direction, so the canvas always fills the viewport.
Size canvasSize(Size contentSize, Size viewportSize);
// The zoomed image centred on the canvas, starting at 0 where it is larger than the canvas.
Rect imageRect(Size imageSize, double zoom, Size canvasSize);
// The scroll origin that centres the rectangle as far as the canvas allows.
Point centredBoundsOrigin(const Rect& rect, Size viewportSize, Size canvasSize);
} // namespace EditorCanvasLayout

} // namespace zentrope
