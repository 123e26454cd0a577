#pragma once

#include "WindowList.h"

namespace zentrope::platform {

// A list set by the test.
class FakeWindowList final : public WindowList {
public:
    explicit FakeWindowList(std::vector<WindowInfo> windows = {}) : list(std::move(windows)) {}
    std::expected<std::vector<WindowInfo>, WindowListError> windows(const std::vector<ScreenInfo>&) override {
        if (failure) return std::unexpected(*failure);
        return list;
    }
    std::vector<WindowInfo> list;
    std::optional<WindowListError> failure;
};

} // namespace zentrope::platform
