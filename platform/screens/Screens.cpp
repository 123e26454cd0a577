#include "Screens.h"

#include "QtScreens.h"

#include <QMutex>

namespace zentrope::platform {

namespace {
QMutex currentMutex;
std::shared_ptr<Screens>& currentSlot() {
    static std::shared_ptr<Screens> slot;
    return slot;
}
} // namespace

Screens& Screens::current() {
    QMutexLocker lock(&currentMutex);
    auto& slot = currentSlot();
    if (!slot) slot = std::make_shared<QtScreens>();
    return *slot;
}

std::optional<ScreenInfo> Screens::screenUnderPointer() const {
    const std::optional<Point> pointer = pointerLocation();
    if (!pointer) return std::nullopt;
    for (ScreenInfo& screen : screens())
        if (screen.frame.contains(*pointer)) return std::move(screen);
    return std::nullopt;
}

void Screens::setCurrent(std::shared_ptr<Screens> screens) {
    QMutexLocker lock(&currentMutex);
    currentSlot() = std::move(screens);
}

} // namespace zentrope::platform
