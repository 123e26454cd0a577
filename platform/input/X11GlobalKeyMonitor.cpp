/*
 * Forwards raw key presses from the X Input extension to a callback through a shared event reader.
 */
#include "X11GlobalKeyMonitor.h"

#include <X11/extensions/XInput2.h>

namespace zentrope::platform {

bool X11GlobalKeyMonitor::start(std::function<void(std::uint32_t)> onKeyPress) {
    return events_.start(XI_RawKeyPress, std::move(onKeyPress));
}

void X11GlobalKeyMonitor::stop() { events_.stop(); }

} // namespace zentrope::platform
