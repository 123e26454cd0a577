/*
 * Rounds seconds to whole milliseconds, 0.25 giving 250, or gives 0 while the process-wide switch
 * is off.
 */
#include "SurfaceAnimation.h"

#include <cmath>

namespace zentrope::SurfaceAnimation {

namespace {
bool& enabled() {
    static bool value = true;
    return value;
}
} // namespace

int milliseconds(double seconds) { return enabled() ? static_cast<int>(std::lround(seconds * 1000)) : 0; }

void setEnabled(bool value) { enabled() = value; }

} // namespace zentrope::SurfaceAnimation
