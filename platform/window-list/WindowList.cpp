/*
 * Reads and replaces the application's one window list through `SharedService`, with
 * `X11WindowList` named as the implementation.
 */
#include "WindowList.h"

#include "X11WindowList.h"

#include "SharedService.h"

namespace zentrope::platform {

std::shared_ptr<WindowList> WindowList::shared() {
    return SharedService<WindowList, X11WindowList>::get();
}

void WindowList::setShared(std::shared_ptr<WindowList> list) {
    SharedService<WindowList, X11WindowList>::set(std::move(list));
}

} // namespace zentrope::platform
