#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zentrope {

namespace platform {
class Workspace;
class Accessibility;
} // namespace platform

// Waits, before a paste, until the target application is in front and ready for keyboard input.
// Owning the active window (_NET_ACTIVE_WINDOW) is being in front. Whether that window has
// the focus is asked of the accessibility bus only, and only of applications on it (terminals
// and many other programs never join it): off the main thread, within the same deadline.
namespace SendToActivation {

enum class State { behind, inFrontWithoutWindow, ready };

inline constexpr double defaultTimeout = 3;
inline constexpr double defaultInterval = 0.02;

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// What is waited for: a process, and the one window of it that must be active when known.
struct Target {
    std::int64_t process = 0;
    std::optional<std::uint32_t> window{};
};

// Whether the target owns the active window (its own window, when it names one). Any thread;
// one round trip to the X server.
bool isInFront(const Target& target, platform::Workspace& workspace);
// For a target in front: ready when accessibility is off, when the application is not on the
// accessibility bus, or when it reports a focused window; inFrontWithoutWindow otherwise.
// Blocks on the bus: never on the main thread.
State windowState(std::int64_t pid, platform::Accessibility& accessibility);

// Calls the completion once on the main thread: true when the target became ready, or is in
// front at the deadline. Re-checks `inFront` on every activation notice of the workspace and
// every interval; once in front, runs `windowState` on a global queue (one at a time) and
// finishes when it answers ready. Main thread; the completion runs inside the call when the
// first check decides (a zero timeout).
void wait(double timeout, double interval, platform::Workspace& notices, std::function<bool()> inFront,
          std::function<State()> windowState, std::function<void(bool)> completion,
          Clock clock = std::chrono::steady_clock::now);
// The desktop's wait for a target, with the default timeout and interval.
void wait(const Target& target, std::function<void(bool)> completion);

} // namespace SendToActivation

} // namespace zentrope
