#pragma once

#include "Geometry.h"

#include <optional>
#include <vector>

namespace zentrope {

// Where a dragged picker settles: on the centre lines of the screen or lines a margin inside its
// edges, when it comes within the threshold of one. Global points, origin at the bottom left.
namespace SearchPickerSnap {

inline constexpr double snapThreshold = 14;
inline constexpr double edgeMargin = 24;

struct Result {
    Point origin;
    std::optional<double> snappedX{};
    std::optional<double> snappedY{};
    std::vector<double> verticalGuides{};
    std::vector<double> horizontalGuides{};
    friend bool operator==(const Result&, const Result&) = default;
};

Result snap(Point origin, Size size, const Rect& frame, double threshold = snapThreshold, double margin = edgeMargin);

// A remembered top-left corner as an origin inside the visible frame of the screen holding it,
// else the fallback, else the first frame; none without any.
std::optional<Point> restoredOrigin(Size size, Point savedTopLeft, const std::vector<Rect>& visibleFrames,
                                    const std::optional<Rect>& fallbackFrame);

} // namespace SearchPickerSnap

} // namespace zentrope
