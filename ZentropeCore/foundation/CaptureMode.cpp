/*
 * Lets the capture mode overrule the configured surface; without a default case, compilers can
 * warn about a mode left unhandled.
 */
#include "CaptureMode.h"

namespace zentrope {

PostCaptureSurface postCaptureSurface(CaptureMode mode, PostCaptureSurface configured)
{
    switch (mode) {
    case CaptureMode::fullDisplay:
    case CaptureMode::window: return PostCaptureSurface::editor;
    case CaptureMode::area:
    case CaptureMode::scrolling: return configured;
    }
    return configured;
}

} // namespace zentrope
