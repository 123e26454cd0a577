#pragma once

namespace zentrope::SurfaceAnimation {

// Every fade and slide of the capture surfaces takes its length from here, so that tests
// can run them at once.
int milliseconds(double seconds);
void setEnabled(bool enabled);

} // namespace zentrope::SurfaceAnimation
