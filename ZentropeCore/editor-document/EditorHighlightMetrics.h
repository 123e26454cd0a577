#pragma once

namespace zentrope::EditorHighlightMetrics {

// The share of a highlight's colour that is painted over the image.
inline constexpr double opacity = 0.42;

} // namespace zentrope::EditorHighlightMetrics
