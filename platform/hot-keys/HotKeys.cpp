#include "HotKeys.h"

#include "X11HotKeys.h"

namespace zentrope::platform {

std::shared_ptr<HotKeys> HotKeys::standard() {
    static std::shared_ptr<HotKeys> hotKeys = std::make_shared<X11HotKeys>();
    return hotKeys;
}

} // namespace zentrope::platform
