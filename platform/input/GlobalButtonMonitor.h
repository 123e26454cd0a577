#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zentrope::platform {

// Mouse button presses anywhere on the desktop, in any application, observed without taking
// them away: a floating panel closes on a press outside it. Main thread.
class GlobalButtonMonitor {
public:
    virtual ~GlobalButtonMonitor() = default;
    // Reports every button press (1 left, 2 middle, 3 right, …) on the main thread until stopped;
    // a second start replaces the first. False when the desktop cannot report them.
    virtual bool start(std::function<void(std::uint32_t button)> onPress) = 0;
    virtual void stop() = 0;

    // A new monitor of the X server's button presses.
    static std::unique_ptr<GlobalButtonMonitor> make();
    // Tests replace the monitors that make() hands out.
    static void setFactory(std::function<std::unique_ptr<GlobalButtonMonitor>()> factory);
};

} // namespace zentrope::platform
