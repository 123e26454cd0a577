#include "Dialogs.h"

#include "QtDialogs.h"

namespace zentrope::platform {

namespace {
std::shared_ptr<Dialogs>& currentSlot() {
    static std::shared_ptr<Dialogs> slot;
    return slot;
}
} // namespace

Dialogs& Dialogs::current() {
    auto& slot = currentSlot();
    if (!slot) slot = std::make_shared<QtDialogs>();
    return *slot;
}

void Dialogs::setCurrent(std::shared_ptr<Dialogs> dialogs) {
    currentSlot() = std::move(dialogs);
}

} // namespace zentrope::platform
