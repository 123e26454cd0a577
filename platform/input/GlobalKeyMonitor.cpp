/*
 * Hands out key monitors from a replaceable factory, falling back to X11; an empty function passed
 * to setFactory() restores that.
 */
#include "GlobalKeyMonitor.h"

#include "X11GlobalKeyMonitor.h"

#include <mutex>

namespace zentrope::platform {

namespace {
std::mutex keyMonitorFactoryMutex;
std::function<std::unique_ptr<GlobalKeyMonitor>()>& keyMonitorFactorySlot() {
    static std::function<std::unique_ptr<GlobalKeyMonitor>()> slot;
    return slot;
}
} // namespace

std::unique_ptr<GlobalKeyMonitor> GlobalKeyMonitor::make() {
    std::lock_guard lock(keyMonitorFactoryMutex);
    // Runs under the lock, so a factory that calls back into make() or setFactory() would lock the
    // mutex twice.
    if (keyMonitorFactorySlot()) return keyMonitorFactorySlot()();
    return std::make_unique<X11GlobalKeyMonitor>();
}

void GlobalKeyMonitor::setFactory(std::function<std::unique_ptr<GlobalKeyMonitor>()> factory) {
    std::lock_guard lock(keyMonitorFactoryMutex);
    keyMonitorFactorySlot() = std::move(factory);
}

} // namespace zentrope::platform
