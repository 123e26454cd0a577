/*
 * Works out the zoom at which an image fits a viewport, with editorZoom shrinking the viewport
 * before handing it to zoom.
 */
#include "EditorFit.h"

#include <algorithm>

namespace zentrope::EditorFit {

std::optional<double> zoom(Size imageSize, Size viewportSize, double padding) {
    const double availableWidth = viewportSize.width - 2 * padding;
    const double availableHeight = viewportSize.height - 2 * padding;
    if (imageSize.width <= 0 || imageSize.height <= 0 || availableWidth <= 0 || availableHeight <= 0) return std::nullopt;
    return std::min({availableWidth / imageSize.width, availableHeight / imageSize.height, 1.0});
}

std::optional<double> editorZoom(Size imageSize, Size viewportSize) {
    // A 1000 × 800 viewport becomes 968 × 712, and zoom's padding then leaves 920 × 664.
    const Size reduced{std::max(viewportSize.width - 32, 0.0), std::max(viewportSize.height - 88, 0.0)};
    return zoom(imageSize, reduced, 24);
}

} // namespace zentrope::EditorFit
