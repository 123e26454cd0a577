#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace zentrope::testing {

// Runs the Qt event loop until the predicate holds or the timeout passes; returns the
// predicate's last value. Used to wait for work that completes on the main queue.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for a while so that queued main-queue work gets its turn.
void spinEventLoop(std::chrono::milliseconds duration = std::chrono::milliseconds(0));

} // namespace zentrope::testing
