#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace zentrope {

// The end of one tool call before its answer, seen from either side of the bridge. In
// zentrope-mcp the agent cancels (or goes away) and cancel() shuts the exchange's socket down,
// so a blocked connect, write or read returns at once and the application sees the connection
// go; in the application the listener cancels when the peer hangs up, and the work in flight
// stops. Thread-safe; cancelling twice does nothing more.
class AgentBridgeCancellation {
public:
    AgentBridgeCancellation() = default;
    AgentBridgeCancellation(const AgentBridgeCancellation&) = delete;
    AgentBridgeCancellation& operator=(const AgentBridgeCancellation&) = delete;

    void cancel();
    bool isCancelled() const;
    // Called once on cancellation, on the cancelling thread; at once when already cancelled.
    void onCancel(std::function<void()> action);
    // Waits up to `seconds`; true when cancelled before or during the wait.
    bool waitFor(double seconds);
    // The socket of the exchange in progress, shut down on cancellation. False when already
    // cancelled: the caller gives up. Detach before closing the descriptor.
    bool attach(int descriptor);
    void detach();

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool cancelled_ = false;
    int descriptor_ = -1;
    std::vector<std::function<void()>> actions_;
};

} // namespace zentrope
