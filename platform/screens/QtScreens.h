#pragma once

#include "Screens.h"

namespace zentrope::platform {

// Displays as Qt reports them (RandR outputs on X11), converted to global points.
// Main thread only.
class QtScreens final : public Screens {
public:
    std::vector<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
    std::optional<Point> pointerLocation() const override;
};

// A fixed list of displays for tests; the first is the main one. The pointer is wherever the
// test puts it.
class FakeScreens final : public Screens {
public:
    explicit FakeScreens(std::vector<ScreenInfo> screens, std::optional<Point> pointer = std::nullopt)
        : screens_(std::move(screens)), pointer_(pointer) {}
    std::vector<ScreenInfo> screens() const override { return screens_; }
    std::optional<ScreenInfo> mainScreen() const override {
        if (screens_.empty()) return std::nullopt;
        return screens_.front();
    }
    std::optional<Point> pointerLocation() const override { return pointer_; }
    void setPointerLocation(std::optional<Point> pointer) { pointer_ = pointer; }

    // A display with the given number, frame and scale, on a desktop whose main display is
    // `mainHeight` points high; its Quartz frame and pixel frame follow from them as on X11.
    static ScreenInfo display(std::uint32_t id, Rect frame, double scale, double mainHeight);

private:
    std::vector<ScreenInfo> screens_;
    std::optional<Point> pointer_;
};

} // namespace zentrope::platform
