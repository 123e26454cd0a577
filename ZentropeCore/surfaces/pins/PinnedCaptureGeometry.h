#pragma once

#include "Geometry.h"

#include <optional>

namespace zentrope::PinnedCaptureGeometry {

// A new pin is at most this share of the visible frame on each axis.
inline constexpr double visibleShare = 0.4;
// Each open pin moves the next one this far right and down.
inline constexpr double cascadeStep = 24;
// The size a pin is not made smaller than, where its aspect allows.
inline constexpr double minimumWidth = 80;
inline constexpr double minimumHeight = 60;

// The scale when it is a positive finite number, else 1.
double usableScale(double backingScaleFactor);
Size pointSize(Size pixelSize, double backingScaleFactor);
// (step, -step) with step = (max(index, 0) + 1) × 24: right and down in global points.
Point cascadeOffset(int index);
// The frame of a new pin in global points (origin at the bottom left): shrunk (never enlarged)
// into 40 % of the visible frame, placed at the origin (or centred) moved by the cascade and
// pulled back into the visible frame.
Rect initialFrame(Size pixelSize, double backingScaleFactor, const Rect& visibleFrame,
                  std::optional<Point> origin, int cascadeIndex = 0);
// The smallest size a pin of that first size may be resized to, always of the same aspect: the
// smallest with both sides at least 80 × 60, or the first size itself when that is smaller
// (a thin capture is neither stretched nor enlarged to reach the minimum).
Size minimumSize(Size initialSize);

} // namespace zentrope::PinnedCaptureGeometry
