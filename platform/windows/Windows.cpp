/*
 * Hands the shared Windows instance to and from SharedService, with X11Windows named as the
 * implementation type.
 */
#include "Windows.h"

#include "SharedService.h"
#include "X11Windows.h"

namespace zentrope::platform {

Windows& Windows::current() {
    return *SharedService<Windows, X11Windows>::get();
}

void Windows::setCurrent(std::shared_ptr<Windows> windows) {
    SharedService<Windows, X11Windows>::set(std::move(windows));
}

} // namespace zentrope::platform
