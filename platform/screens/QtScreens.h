#pragma once

#include "Screens.h"

namespace zentrope::platform {

// Displays as Qt reports them (RandR outputs on X11), converted to global points.
// Main thread only.
class QtScreens final : public Screens {
public:
    std::vector<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
};

// A fixed list of displays for tests; the first is the main one.
class FakeScreens final : public Screens {
public:
    explicit FakeScreens(std::vector<ScreenInfo> screens) : screens_(std::move(screens)) {}
    std::vector<ScreenInfo> screens() const override { return screens_; }
    std::optional<ScreenInfo> mainScreen() const override {
        if (screens_.empty()) return std::nullopt;
        return screens_.front();
    }

private:
    std::vector<ScreenInfo> screens_;
};

} // namespace zentrope::platform
