/*
 * Ties the abstract hot keys to their X11 implementation, through SharedService.
 */
#include "HotKeys.h"

#include "SharedService.h"
#include "X11HotKeys.h"

namespace zentrope::platform {

std::shared_ptr<HotKeys> HotKeys::standard() {
    return SharedService<HotKeys, X11HotKeys>::get();
}

} // namespace zentrope::platform
