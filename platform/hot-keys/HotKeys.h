#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zentrope::platform {

// System-wide hot keys. A hot key is a macOS virtual key code with a modifier mask in the
// hot-key registration's form (the bits below), registered under an identifier that comes
// back with every press. Main thread only: presses reach the handler on the main thread.
class HotKeys {
public:
    // The modifier mask of a registration.
    static constexpr std::uint32_t commandKey = 0x100;
    static constexpr std::uint32_t shiftKey = 0x200;
    static constexpr std::uint32_t capsLockKey = 0x400;
    static constexpr std::uint32_t optionKey = 0x800;
    static constexpr std::uint32_t controlKey = 0x1000;

    // Status of a press handler that cannot be installed because no X server is reachable.
    static constexpr std::int32_t noDisplayStatus = -1;
    // Status of a key code that has no key on the keyboard.
    static constexpr std::int32_t noSuchKeyStatus = -2;
    // Status of a key that another client holds already (the X server's BadAccess).
    static constexpr std::int32_t keyTakenStatus = 10;

    using PressHandler = std::function<void(std::uint32_t identifier)>;

    virtual ~HotKeys() = default;

    // Installs the one press handler; 0, or the status of the failure.
    virtual std::int32_t installHandler(PressHandler handler) = 0;
    virtual void removeHandler() = 0;
    // Registers a hot key; 0, or the status of the failure. An identifier already in use is
    // unregistered first.
    virtual std::int32_t registerHotKey(std::uint32_t identifier, std::uint32_t macKeyCode, std::uint32_t modifiers) = 0;
    virtual void unregisterHotKey(std::uint32_t identifier) = 0;

    // The desktop's hot keys (X11 key grabs on the root window), made on first use.
    static std::shared_ptr<HotKeys> standard();
};

} // namespace zentrope::platform
