#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace zentrope {

namespace platform {
class Workspace;
class Accessibility;
} // namespace platform

// Waits, before a paste, until the target application is in front and ready for keyboard input.
namespace SendToActivation {

enum class State { behind, inFrontWithoutWindow, ready };

inline constexpr double defaultTimeout = 3;
inline constexpr double defaultInterval = 0.02;

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// Frontmost with a focused window is ready; frontmost while other applications' windows cannot
// be read (no accessibility) counts as ready too.
State state(std::int64_t pid);
State state(std::int64_t pid, platform::Workspace& workspace, platform::Accessibility& accessibility);

// Calls the completion once on the main thread: true when the target became ready, or is in
// front without a window at the deadline. Re-checks on every activation notice of the workspace
// and every interval. Main thread; the completion runs inside the call when the first check decides.
void wait(double timeout, double interval, platform::Workspace& notices, std::function<State()> state,
          std::function<void(bool)> completion, Clock clock = std::chrono::steady_clock::now);

} // namespace SendToActivation

} // namespace zentrope
