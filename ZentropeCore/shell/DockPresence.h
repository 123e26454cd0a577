#pragma once

#include "Presence.h"

#include <functional>
#include <memory>

namespace zentrope {

// The one switch of the application's taskbar presence: `regular` while a window the user
// works in is open, `accessory` otherwise. Repeats of the pending request are ignored, and at
// most one real change happens per `settlingInterval`; a change asked for sooner runs when
// the interval is over, unless a later call came first. Main thread only: a call from another
// thread stops the program.
namespace DockPresence {

using platform::ActivationPolicy;

// Seconds between two real changes.
inline constexpr double settlingInterval = 1;

void setActivationPolicy(ActivationPolicy policy);

// What the switch runs on; tests give their own clock and main queue.
struct Environment {
    std::shared_ptr<platform::Presence> presence;
    // Seconds since some fixed moment, never going back.
    std::function<double()> uptime;
    // Runs the work on the main thread after the delay in seconds.
    std::function<void(double seconds, std::function<void()> work)> mainAfter;
};
// Starts over with no pending change and no change made yet. Empty members use the desktop's
// presence, the monotonic clock and the main queue.
void reset(Environment environment = {});

} // namespace DockPresence

} // namespace zentrope
