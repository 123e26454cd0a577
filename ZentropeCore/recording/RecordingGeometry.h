#pragma once

#include "AreaSelection.h"
#include "Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope {

// What one recording needs of the rectangle the person chose: the single display it records,
// the region inside that display (points from its top left, y down), the same region in global
// points for the outline, and an even pixel size no longer than the maximum on either side.
struct RecordingGeometry {
    static constexpr int maximumPixelDimension = 4096;

    std::uint32_t displayID = 0;
    Rect sourceRect;
    Rect screenRect;
    int pixelWidth = 2;
    int pixelHeight = 2;

    // The display that holds the largest part of `rect` (the earliest on equal parts); none
    // when no display holds any of it.
    static std::optional<RecordingGeometry> make(const Rect& rect,
                                                 const std::vector<AreaSelection::DisplayGeometry>& displays,
                                                 int maximumDimension = maximumPixelDimension);

    friend bool operator==(const RecordingGeometry&, const RecordingGeometry&) = default;
};

} // namespace zentrope
