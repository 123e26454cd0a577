/*
 * Both accessors use the same SharedService instantiation; current returns a reference without
 * ownership, not to be kept across setCurrent.
 */
#include "Presence.h"

#include "SharedService.h"
#include "X11Presence.h"

namespace zentrope::platform {

Presence& Presence::current() {
    return *SharedService<Presence, X11Presence>::get();
}

void Presence::setCurrent(std::shared_ptr<Presence> presence) {
    SharedService<Presence, X11Presence>::set(std::move(presence));
}

} // namespace zentrope::platform
