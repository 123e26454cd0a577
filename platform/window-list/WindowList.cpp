#include "WindowList.h"

#include "X11WindowList.h"

#include <mutex>

namespace zentrope::platform {

namespace {
std::mutex sharedMutex;
std::shared_ptr<WindowList>& sharedSlot() {
    static std::shared_ptr<WindowList> slot;
    return slot;
}
} // namespace

std::shared_ptr<WindowList> WindowList::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<X11WindowList>();
    return slot;
}

void WindowList::setShared(std::shared_ptr<WindowList> list) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(list);
}

} // namespace zentrope::platform
