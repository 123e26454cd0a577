#pragma once

#include "ImageRef.h"

namespace zentrope::AutoRedactPrewarmer {

// A 640 × 128 white image with the line "Zentrope Auto Redact 12345" in black DejaVu Sans at
// 32 pixels, its text origin at (24, 48) from the bottom left: something every text reader can
// read, for warming one up. Null when the bitmap cannot be made. Touches no shared state; any
// thread.
ImageRef syntheticTextImage();

} // namespace zentrope::AutoRedactPrewarmer
