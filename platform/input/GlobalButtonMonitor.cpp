/*
 * Chooses the monitor that make() hands out: the X11 one, or a test's factory while one is set.
 */
#include "GlobalButtonMonitor.h"

#include "X11GlobalButtonMonitor.h"

#include <mutex>

namespace zentrope::platform {

namespace {
std::mutex factoryMutex;
std::function<std::unique_ptr<GlobalButtonMonitor>()>& factorySlot() {
    static std::function<std::unique_ptr<GlobalButtonMonitor>()> slot;
    return slot;
}
} // namespace

std::unique_ptr<GlobalButtonMonitor> GlobalButtonMonitor::make() {
    std::lock_guard lock(factoryMutex);
    // The lock is held while the factory runs, so a factory must not call make() or setFactory()
    // itself.
    if (factorySlot()) return factorySlot()();
    return std::make_unique<X11GlobalButtonMonitor>();
}

void GlobalButtonMonitor::setFactory(std::function<std::unique_ptr<GlobalButtonMonitor>()> factory) {
    std::lock_guard lock(factoryMutex);
    factorySlot() = std::move(factory);
}

} // namespace zentrope::platform
