#include "ScreenGrabber.h"

#include "XcbScreenGrabber.h"

#include <mutex>

namespace zentrope::platform {

namespace {
std::mutex sharedMutex;
std::shared_ptr<ScreenGrabber>& sharedSlot() {
    static std::shared_ptr<ScreenGrabber> slot;
    return slot;
}
} // namespace

std::shared_ptr<ScreenGrabber> ScreenGrabber::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<XcbScreenGrabber>();
    return slot;
}

void ScreenGrabber::setShared(std::shared_ptr<ScreenGrabber> grabber) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(grabber);
}

} // namespace zentrope::platform
