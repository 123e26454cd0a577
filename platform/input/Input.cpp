#include "Input.h"

#include "X11Input.h"

#include <mutex>

namespace zentrope::platform {

namespace {
std::mutex sharedMutex;
std::shared_ptr<Input>& sharedSlot() {
    static std::shared_ptr<Input> slot;
    return slot;
}
} // namespace

std::shared_ptr<Input> Input::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<X11Input>();
    return slot;
}

void Input::setShared(std::shared_ptr<Input> input) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(input);
}

} // namespace zentrope::platform
