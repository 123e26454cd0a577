/*
 * Gives access to the process-wide display service, a QtScreens unless another was installed, and
 * finds the display under the pointer.
 */
#include "Screens.h"

#include "QtScreens.h"

#include "SharedService.h"

namespace zentrope::platform {

Screens& Screens::current() {
    return *SharedService<Screens, QtScreens>::get();
}

std::optional<ScreenInfo> Screens::screenUnderPointer() const {
    const std::optional<Point> pointer = pointerLocation();
    if (!pointer) return std::nullopt;
    // screens() returns a list of its own, so the match can be moved out.
    for (ScreenInfo& screen : screens())
        if (screen.frame.contains(*pointer)) return std::move(screen);
    return std::nullopt;
}

void Screens::setCurrent(std::shared_ptr<Screens> screens) {
    SharedService<Screens, QtScreens>::set(std::move(screens));
}

} // namespace zentrope::platform
