#pragma once

namespace zentrope::EditorZoom {

// A pinch's magnification step added to the current zoom, raised to minimum and then lowered to
// maximum.
double value(double step, double current, double minimum, double maximum);

} // namespace zentrope::EditorZoom
