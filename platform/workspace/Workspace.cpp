#include "Workspace.h"

#include "DesktopWorkspace.h"

#include <QMutex>

namespace zentrope::platform {

namespace {
QMutex sharedMutex;
std::shared_ptr<Workspace>& sharedSlot() {
    static std::shared_ptr<Workspace> slot;
    return slot;
}
} // namespace

std::shared_ptr<Workspace> Workspace::shared() {
    QMutexLocker lock(&sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<DesktopWorkspace>();
    return slot;
}

void Workspace::setShared(std::shared_ptr<Workspace> workspace) {
    QMutexLocker lock(&sharedMutex);
    sharedSlot() = std::move(workspace);
}

} // namespace zentrope::platform
