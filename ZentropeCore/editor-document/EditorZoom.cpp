/*
 * Applies one zoom step and bounds the result; maximum wins if minimum exceeds it.
 */
#include "EditorZoom.h"

namespace zentrope::EditorZoom {

double value(double step, double current, double minimum, double maximum) {
    double zoom = step + current;
    if (zoom < minimum) zoom = minimum;
    if (zoom > maximum) zoom = maximum;
    return zoom;
}

} // namespace zentrope::EditorZoom
