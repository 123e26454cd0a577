#include "Presence.h"

#include "X11Presence.h"

namespace zentrope::platform {

namespace {
std::shared_ptr<Presence>& currentSlot() {
    static std::shared_ptr<Presence> slot;
    return slot;
}
} // namespace

Presence& Presence::current() {
    auto& slot = currentSlot();
    if (!slot) slot = std::make_shared<X11Presence>();
    return *slot;
}

void Presence::setCurrent(std::shared_ptr<Presence> presence) {
    currentSlot() = std::move(presence);
}

} // namespace zentrope::platform
