#pragma once

#include "PostCaptureSurface.h"

namespace zentrope {

// How a capture was taken.
enum class CaptureMode { fullDisplay, area, window, scrolling };

// Full-display and window captures always open in the editor; area and scrolling captures open
// in the configured surface.
PostCaptureSurface postCaptureSurface(CaptureMode mode, PostCaptureSurface configured);

} // namespace zentrope
