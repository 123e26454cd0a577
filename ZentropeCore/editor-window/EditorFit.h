#pragma once

#include "Geometry.h"

#include <optional>

namespace zentrope::EditorFit {

// The zoom that shows the whole image inside the viewport less the padding on every side, never
// above actual size; none when the image or the space left is empty.
std::optional<double> zoom(Size imageSize, Size viewportSize, double padding = 24);

// The editor's own fit: the viewport first loses room for the floating zoom bar and margins.
std::optional<double> editorZoom(Size imageSize, Size viewportSize);

} // namespace zentrope::EditorFit
