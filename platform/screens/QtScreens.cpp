#include "QtScreens.h"

#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace zentrope::platform {

namespace {
ScreenInfo info(const QScreen* screen, const QRectF& main) {
    return {screen->name(), globalRectFromQt(QRectF(screen->geometry()), main),
            globalRectFromQt(QRectF(screen->availableGeometry()), main), screen->devicePixelRatio()};
}
} // namespace

std::vector<ScreenInfo> QtScreens::screens() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRectF main(primary->geometry());
    std::vector<ScreenInfo> result{info(primary, main)};
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) result.push_back(info(screen, main));
    return result;
}

std::optional<ScreenInfo> QtScreens::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return info(primary, QRectF(primary->geometry()));
}

} // namespace zentrope::platform
