#include "Accessibility.h"

#include "AtspiAccessibility.h"

#include <mutex>

namespace zentrope::platform {

namespace {
std::mutex sharedMutex;
std::shared_ptr<Accessibility>& sharedSlot() {
    static std::shared_ptr<Accessibility> slot;
    return slot;
}
} // namespace

std::shared_ptr<Accessibility> Accessibility::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<AtspiAccessibility>();
    return slot;
}

void Accessibility::setShared(std::shared_ptr<Accessibility> accessibility) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(accessibility);
}

} // namespace zentrope::platform
