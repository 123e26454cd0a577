/*
 * Stores window origins per surface and turns them back into positions that fit the current
 * screens. Restoring reads the origin, builds a frame from it and the window's present size, picks
 * a screen and clamps to that screen's visible frame. Only when this gives no frame is the window
 * centred and its origin written, so restoring does not overwrite a remembered origin with its
 * clamped form. The shorter overloads supply the standard defaults and the current screens.
 */
#include "SurfacePositionStore.h"

#include "ScreenCoordinates.h"
#include "UserDefaults.h"

#include <QVariantList>
#include <QWidget>

#include <algorithm>

namespace zentrope {

namespace {

std::optional<double> number(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// For a range of 0 to 1440 and an extent of 340 the upper bound is 1100, so 5000 becomes 1100. An
// extent of 1600 would put the bound at -160; it is raised to the minimum, and the window starts
// at 0.
double clampedCoordinate(double value, double minimum, double maximum, double extent) {
    const double upper = std::max(minimum, maximum - extent);
    return std::min(std::max(value, minimum), upper);
}

Rect windowFrame(const QWidget* window) { return platform::globalRectFromQt(QRectF(window->frameGeometry())); }

// Global origins are bottom-left and Qt's are top-left, so the conversion needs the frame's height
// as well as its origin. move places the outer frame, which matches the frameGeometry used for
// reading.
void moveWindow(QWidget* window, Point origin) {
    const Rect frame(origin, windowFrame(window).size);
    window->move(platform::qtRectFromGlobal(frame).toRect().topLeft());
}

} // namespace

QString SurfacePositionStore::key(PostCaptureSurface surface) {
    return QStringLiteral("zentrope.surfacePosition.") + rawValue(surface);
}

void SurfacePositionStore::save(Point origin, PostCaptureSurface surface, platform::UserDefaults& defaults) {
    defaults.setValue(key(surface), QVariantList{origin.x, origin.y});
}

void SurfacePositionStore::save(Point origin, PostCaptureSurface surface) {
    save(origin, surface, *platform::UserDefaults::standard());
}

std::optional<Point> SurfacePositionStore::origin(PostCaptureSurface surface, const platform::UserDefaults& defaults) {
    const QVariant stored = defaults.value(key(surface));
    if (stored.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList values = stored.toList();
    if (values.size() != 2) return std::nullopt;
    const auto x = number(values[0]);
    const auto y = number(values[1]);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

std::optional<Point> SurfacePositionStore::origin(PostCaptureSurface surface) {
    return origin(surface, *platform::UserDefaults::standard());
}

Point SurfacePositionStore::clampedOrigin(Point origin, Size windowSize, const Rect& visibleFrame) {
    return {clampedCoordinate(origin.x, visibleFrame.minX(), visibleFrame.maxX(), windowSize.width),
            clampedCoordinate(origin.y, visibleFrame.minY(), visibleFrame.maxY(), windowSize.height)};
}

std::optional<Rect> SurfacePositionStore::restoredFrame(PostCaptureSurface surface, Size size,
                                                        const platform::UserDefaults& defaults,
                                                        const std::vector<platform::ScreenInfo>& screens) {
    const auto remembered = origin(surface, defaults);
    if (!remembered || screens.empty()) return std::nullopt;
    const Rect rememberedFrame(*remembered, size);
    // The first screen in list order wins, not the one with the largest overlap.
    const auto touched = std::find_if(screens.begin(), screens.end(), [&](const platform::ScreenInfo& screen) {
        return screen.visibleFrame.intersects(rememberedFrame);
    });
    const platform::ScreenInfo& screen = touched != screens.end() ? *touched : screens.front();
    return Rect(clampedOrigin(*remembered, size, screen.visibleFrame), size);
}

std::optional<Rect> SurfacePositionStore::restoredFrame(PostCaptureSurface surface, Size size) {
    return restoredFrame(surface, size, *platform::UserDefaults::standard(), platform::Screens::current().screens());
}

void SurfacePositionStore::restoreOrCentre(QWidget* window, PostCaptureSurface surface,
                                           platform::UserDefaults& defaults, const platform::Screens& screens) {
    if (!window) return;
    // The window must already have its final size, since clamping and centring both use it.
    const Size size = windowFrame(window).size;
    if (const auto frame = restoredFrame(surface, size, defaults, screens.screens())) {
        moveWindow(window, frame->origin);
        return;
    }
    // Without a main screen the window stays where it is.
    if (const auto main = screens.mainScreen()) {
        const Rect visible = main->visibleFrame;
        moveWindow(window, {visible.midX() - size.width / 2, visible.midY() - size.height / 2});
    }
    // The origin the window really took (whole pixels), so the next opening matches it.
    save(windowFrame(window).origin, surface, defaults);
}

void SurfacePositionStore::restoreOrCentre(QWidget* window, PostCaptureSurface surface) {
    restoreOrCentre(window, surface, *platform::UserDefaults::standard(), platform::Screens::current());
}

} // namespace zentrope
