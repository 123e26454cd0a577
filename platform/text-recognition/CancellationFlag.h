#pragma once

// A flag shared between the owner of a read and the read itself, so that a read nobody waits
// for any more (a timed-out code reading) stops instead of running on. Copies share the flag.

#include <atomic>
#include <memory>

namespace zentrope::platform {

class CancellationFlag {
public:
    CancellationFlag() : state_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { state_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return state_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> state_;
};

} // namespace zentrope::platform
