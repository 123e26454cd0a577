#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zentrope::platform {

// Key presses anywhere on the desktop, observed without taking them from the application that
// has the keyboard. Main thread.
class GlobalKeyMonitor {
public:
    virtual ~GlobalKeyMonitor() = default;
    // Reports every key press (its X keycode) on the main thread until stopped; a second start
    // replaces the first. False when the desktop cannot report key presses.
    virtual bool start(std::function<void(std::uint32_t xKeycode)> onKeyPress) = 0;
    virtual void stop() = 0;

    // A new monitor of the X server's key presses.
    static std::unique_ptr<GlobalKeyMonitor> make();
    // Tests replace the monitors that make() hands out.
    static void setFactory(std::function<std::unique_ptr<GlobalKeyMonitor>()> factory);
};

} // namespace zentrope::platform
