#pragma once

#include "HotKeys.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace zentrope::platform {

namespace xcb {
class Connection;
}

// Hot keys as key grabs on the root window, on a connection of their own so that the grabs
// belong to it. Each hot key is grabbed with and without Lock and NumLock, so that it works
// whatever their state; a key another client grabbed already is refused with `keyTakenStatus`.
// Presses are read on the main thread through a socket notifier.
class X11HotKeys final : public HotKeys {
public:
    X11HotKeys();
    ~X11HotKeys() override;

    std::int32_t installHandler(PressHandler handler) override;
    void removeHandler() override;
    std::int32_t registerHotKey(std::uint32_t identifier, std::uint32_t macKeyCode, std::uint32_t modifiers) override;
    void unregisterHotKey(std::uint32_t identifier) override;

    // The X modifier mask of a registration's modifiers.
    static std::uint16_t xModifiers(std::uint32_t modifiers);

private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
    };

    bool connect();
    std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
    void ungrab(const Grab& grab, const std::vector<std::uint16_t>& variants);
    void scheduleRead();
    void readEvents();
    void keyPressed(std::uint8_t keycode, std::uint16_t state) const;

    std::unique_ptr<xcb::Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    PressHandler handler_;
    std::map<std::uint32_t, Grab> grabs_;
    std::uint16_t numLockMask_ = 0;
    // The key and server time of the last release, to tell a repeat from a new press.
    std::optional<std::pair<std::uint8_t, std::uint32_t>> lastRelease_;
    std::shared_ptr<X11HotKeys*> self_;
};

} // namespace zentrope::platform
