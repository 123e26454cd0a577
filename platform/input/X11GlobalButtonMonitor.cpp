#include "X11GlobalButtonMonitor.h"

#include <X11/extensions/XInput2.h>

namespace zentrope::platform {

bool X11GlobalButtonMonitor::start(std::function<void(std::uint32_t)> onPress) {
    // Wheel clicks arrive as buttons 4 to 7; they are no presses.
    return events_.start(XI_RawButtonPress, [onPress = std::move(onPress)](std::uint32_t button) {
        if (button < 4 || button > 7) onPress(button);
    });
}

void X11GlobalButtonMonitor::stop() { events_.stop(); }

} // namespace zentrope::platform
