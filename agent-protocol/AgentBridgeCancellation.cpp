/*
 * Lets one thread end an exchange that others are working on or waiting for. One mutex guards the
 * flag, the descriptor and the pending actions, so a cancellation falls either wholly before or
 * wholly after another call.
 */
#include "AgentBridgeCancellation.h"

#include <sys/socket.h>

#include <chrono>

namespace zentrope {

void AgentBridgeCancellation::cancel() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(lock_);
        if (cancelled_) return;
        cancelled_ = true;
        // Done under the lock, so detach() cannot return, and its caller close the descriptor, in
        // the middle of it.
        if (descriptor_ >= 0) shutdown(descriptor_, SHUT_RDWR);
        actions.swap(actions_);
    }
    changed_.notify_all();
    // Runs unlocked, so an action may call back into this object without deadlock.
    for (const auto& action : actions) action();
}

bool AgentBridgeCancellation::isCancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void AgentBridgeCancellation::onCancel(std::function<void()> action) {
    {
        std::lock_guard guard(lock_);
        if (!cancelled_) {
            actions_.push_back(std::move(action));
            return;
        }
    }
    action();
}

bool AgentBridgeCancellation::waitFor(double seconds) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return cancelled_; });
}

bool AgentBridgeCancellation::attach(int descriptor) {
    std::lock_guard guard(lock_);
    if (cancelled_) return false;
    descriptor_ = descriptor;
    return true;
}

void AgentBridgeCancellation::detach() {
    std::lock_guard guard(lock_);
    descriptor_ = -1;
}

} // namespace zentrope
