/*
 * Sizes the canvas, places the zoomed image on it and picks the scroll origin, each from its
 * arguments alone and with negative positions held at 0.
 */
#include "EditorCanvasLayout.h"

#include <algorithm>

namespace zentrope {

Size EditorCanvasLayout::canvasSize(Size content, Size viewport) {
    return {std::max(content.width, viewport.width), std::max(content.height, viewport.height)};
}

Rect EditorCanvasLayout::imageRect(Size image, double zoom, Size canvas) {
    const double width = image.width * zoom;
    const double height = image.height * zoom;
    return {std::max(0.0, (canvas.width - width) / 2), std::max(0.0, (canvas.height - height) / 2), width, height};
}

namespace {
// Works on one axis. A middle of 1900 with 500 visible of 2000 wants 1650 but gets 1500, the last
// origin that still fills the view.
double centredOrigin(double mid, double visible, double canvas) {
    const double wanted = std::max(0.0, mid - visible / 2);
    const double largest = std::max(0.0, canvas - visible);
    return std::min(wanted, largest);
}
} // namespace

Point EditorCanvasLayout::centredBoundsOrigin(const Rect& rect, Size viewport, Size canvas) {
    return {centredOrigin(rect.midX(), viewport.width, canvas.width),
            centredOrigin(rect.midY(), viewport.height, canvas.height)};
}

} // namespace zentrope
