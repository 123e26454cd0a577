#include "Permissions.h"

#include "LinuxPermissions.h"

#include <QMutex>

namespace zentrope::platform {

namespace {
QMutex currentMutex;
std::shared_ptr<Permissions>& currentSlot() {
    static std::shared_ptr<Permissions> slot;
    return slot;
}
} // namespace

Permissions& Permissions::current() {
    QMutexLocker lock(&currentMutex);
    auto& slot = currentSlot();
    if (!slot) slot = std::make_shared<LinuxPermissions>();
    return *slot;
}

void Permissions::setCurrent(std::shared_ptr<Permissions> permissions) {
    QMutexLocker lock(&currentMutex);
    currentSlot() = std::move(permissions);
}

} // namespace zentrope::platform
