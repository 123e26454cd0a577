#pragma once

#include "HotKeys.h"

#include <map>
#include <optional>
#include <utility>

namespace zentrope::platform {

// Hot keys for tests: records what is registered, refuses what the test says, and presses
// on request.
class FakeHotKeys final : public HotKeys {
public:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    // Status returned by installHandler.
    std::int32_t handlerStatus = 0;
    // Statuses returned for these key codes instead of success.
    std::map<std::uint32_t, std::int32_t> refusedKeyCodes;

    std::optional<PressHandler> handler;
    std::map<std::uint32_t, Registration> registered;
    int installCount = 0;

    std::int32_t installHandler(PressHandler pressHandler) override {
        ++installCount;
        if (handlerStatus != 0) return handlerStatus;
        handler = std::move(pressHandler);
        return 0;
    }
    void removeHandler() override { handler.reset(); }
    std::int32_t registerHotKey(std::uint32_t identifier, std::uint32_t macKeyCode, std::uint32_t modifiers) override {
        registered.erase(identifier);
        if (auto refused = refusedKeyCodes.find(macKeyCode); refused != refusedKeyCodes.end()) return refused->second;
        registered[identifier] = {macKeyCode, modifiers};
        return 0;
    }
    void unregisterHotKey(std::uint32_t identifier) override { registered.erase(identifier); }

    // What the system would do on a press of a registered hot key.
    void press(std::uint32_t identifier) const {
        if (handler) (*handler)(identifier);
    }
};

} // namespace zentrope::platform
