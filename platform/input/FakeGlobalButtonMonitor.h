/*
 * Keeps the handler given to start() and calls it on press(), until stop() clears it.
 */
#pragma once

#include "GlobalButtonMonitor.h"

namespace zentrope::platform {

// A button monitor whose presses the test makes.
class FakeGlobalButtonMonitor final : public GlobalButtonMonitor {
public:
    bool start(std::function<void(std::uint32_t)> onPress) override {
        handler = std::move(onPress);
        return true;
    }
    void stop() override { handler = nullptr; }
    void press(std::uint32_t button = 1) {
        // Called through a copy, since the handler may itself call stop().
        if (auto current = handler) current(button);
    }
    std::function<void(std::uint32_t)> handler;
};

} // namespace zentrope::platform
