#pragma once

#include "GlobalKeyMonitor.h"

namespace zentrope::platform {

// A monitor whose key presses the test sends with press().
class FakeGlobalKeyMonitor final : public GlobalKeyMonitor {
public:
    bool start(std::function<void(std::uint32_t)> onKeyPress) override {
        handler = std::move(onKeyPress);
        ++starts;
        return true;
    }
    void stop() override { handler = nullptr; }
    void press(std::uint32_t xKeycode) {
        if (handler) handler(xKeycode);
    }
    bool isRunning() const { return bool(handler); }

    std::function<void(std::uint32_t)> handler;
    int starts = 0;
};

} // namespace zentrope::platform
