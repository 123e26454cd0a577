/*
 * Sends reading and replacing to one SharedService instantiation; both accessors must name the
 * same type pair to meet there.
 */
#include "Permissions.h"

#include "LinuxPermissions.h"

#include "SharedService.h"

namespace zentrope::platform {

Permissions& Permissions::current() {
    return *SharedService<Permissions, LinuxPermissions>::get();
}

void Permissions::setCurrent(std::shared_ptr<Permissions> permissions) {
    SharedService<Permissions, LinuxPermissions>::set(std::move(permissions));
}

} // namespace zentrope::platform
